export type PluralForms = Partial<Record<'zero' | 'one' | 'two' | 'few' | 'many' | 'other', string>> & { other: string };
export type PluralFn = (n: number, forms: PluralForms) => string;

/** The plural function of one language code ("en", "ru", ...): CLDR cardinal rule, first "#" replaced by the number. */
// The rule and number objects are made on the first call: making them is costly and every table has one.
export function pluralFor(code: string): PluralFn {
  let rules: Intl.PluralRules | undefined;
  let numbers: Intl.NumberFormat | undefined;
  return (n, forms) => {
    rules ??= new Intl.PluralRules(code);
    numbers ??= new Intl.NumberFormat(code);
    const form = forms[rules.select(n)] ?? forms.other;
    return form.replace('#', numbers.format(n));
  };
}

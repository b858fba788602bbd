export type PluralForms = Partial<Record<'zero' | 'one' | 'two' | 'few' | 'many' | 'other', string>> & { other: string };
export type PluralFn = (n: number, forms: PluralForms) => string;

/** The plural function of one language code ("en", "ru", ...): CLDR cardinal rule, first "#" replaced by the number. */
export function pluralFor(code: string): PluralFn {
  const rules = new Intl.PluralRules(code);
  const numbers = new Intl.NumberFormat(code);
  return (n, forms) => {
    const form = forms[rules.select(n)] ?? forms.other;
    return form.replace('#', numbers.format(n));
  };
}

// The service's status record. The core relays the answer unread, so the page checks its shape: an answer that
// is not this record counts as a failed status, not as a service with nothing to report.
type Json = Record<string, unknown>;

const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const isText = (v: unknown): v is string => typeof v === 'string';
const isBool = (v: unknown): v is boolean => typeof v === 'boolean';
const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const listOf = (test: (v: unknown) => boolean) => (v: unknown) => Array.isArray(v) && v.every(test);
const orNull = (test: (v: unknown) => boolean) => (v: unknown) => v === null || test(v);

type Shape = Record<string, { test: (v: unknown) => boolean; optional?: boolean }>;

function fits(v: unknown, shape: Shape): boolean {
  if (!isObj(v)) return false;
  return Object.entries(shape).every(([key, { test, optional }]) =>
    key in v && v[key] !== undefined ? test(v[key]) : !!optional
  );
}

const summaryOnly = (v: unknown) => fits(v, { summary: { test: isText } });

const ACCOUNT: Shape = {
  email: { test: isText },
  plan: { test: isText },
  used: { test: isNumber },
  limit: { test: isNumber },
  resets: { test: isText },
  computer_used: { test: isNumber, optional: true },
  upgrade_url: { test: isText, optional: true }
};

const FLAGGED: Shape = {
  category: { test: isText },
  root_cause: { test: isText },
  title: { test: isText },
  summary: { test: isText },
  maybe_deliberate: { test: isBool, optional: true }
};

const STATUS: Shape = {
  online: { test: isBool },
  test_build: { test: isBool, optional: true },
  assistant: { test: isText, optional: true },
  limit: { test: summaryOnly, optional: true },
  account: { test: orNull((v) => fits(v, ACCOUNT)), optional: true },
  flagged: { test: listOf((v) => fits(v, FLAGGED)), optional: true },
  watch: { test: orNull(summaryOnly), optional: true },
  categories: { test: listOf(isText), optional: true }
};

/** Whether a `status` answer is the status record: every key it must have, and each key present of its type. */
export function isStatusInfo(v: unknown): v is Json {
  return fits(v, STATUS);
}

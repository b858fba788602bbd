// The saved report of one run: its file name, the record the PDF writer lays out, and the run's JSON beside it.
import { core, framework } from './commands';
import { categoryTexts, type Lang, type Strings } from './i18n';
import { fullWhen, objects, outcomeOf, text, texts, type Json, type RowState } from './runrules';
import { stripTokens } from './tokens';

export const reportName = (runId: string) => 'tinkerly-report-' + runId.replace(/[^A-Za-z0-9_-]/g, '-');

type ReportRow = { state: Extract<RowState, 'ok' | 'bad' | 'past' | 'step'>; text: string };

export function reportDoc(result: Json, lang: Lang, t: Strings): Json {
  const outcome = outcomeOf(result);
  const findings = objects(result.findings);
  const fixed = findings.filter((f) => f.ok === true && f.before_ok === false);
  const status = (a: Json) => (t.actionStatus as Record<string, string>)[text(a.status)] ?? '';
  const actions = objects(result.actions).filter((a) => fixed.length === 0 || a.status !== 'applied');
  const steps = (list: unknown): ReportRow[] => texts(list).map((s) => ({ state: 'step', text: stripTokens(s) }));
  const c = categoryTexts(text(result.category), t);
  const sections: Array<{ title: string; rows: ReportRow[] }> = [
    { title: t.details, rows: typeof result.details === 'string' ? [{ state: 'past', text: result.details }] : [] },
    { title: t.reportWrong, rows: findings.filter((f) => f.ok === false).map((f) => ({ state: 'bad', text: text(f.summary) })) },
    {
      title: t.reportDid,
      rows: [
        ...fixed.map((f): ReportRow => ({ state: 'ok', text: text(f.summary) })),
        ...actions.map((a): ReportRow => ({
          state: a.status === 'applied' ? 'ok' : a.status === 'failed' ? 'bad' : 'past',
          text: text(a.summary) + status(a)
        }))
      ]
    },
    { title: t.historySteps, rows: steps(result.steps_for_user) },
    { title: c.stuck, rows: steps(result.tips) },
    {
      title: t.reportChecked,
      rows: findings.filter((f) => f.ok === true && f.before_ok !== false).map((f) => ({ state: 'ok', text: text(f.summary) }))
    }
  ];
  return {
    lang,
    title: t.reportHeader,
    date: fullWhen(text(result.run_id), t),
    tone: outcome === 'fixed' || outcome === 'healthy' ? 'ok' : outcome === 'stopped' || outcome === 'undone' ? 'past' : 'look',
    outcome: (t.outcome as Record<string, string>)[outcome] ?? outcome,
    summary: text(result.summary),
    facts: [[t.reportProblem, c.label]],
    device: [t.reportComputer, t.reportSystem],
    id: text(result.run_id),
    sections
  };
}

/** The result as received, key order kept, with the step and tip texts free of picture tokens. */
export function reportJson(result: Json): string {
  const clean: Json = {};
  for (const [k, v] of Object.entries(result))
    clean[k] = (k === 'steps_for_user' || k === 'tips') && Array.isArray(v) ? v.map((s) => (typeof s === 'string' ? stripTokens(s) : s)) : v;
  return JSON.stringify(clean, null, 2);
}

/** Writes the PDF and the JSON into Downloads; answers the PDF's path. */
export function saveRunReport(result: Json, lang: Lang, t: Strings): Promise<string> {
  return core.saveReport(reportName(text(result.run_id)), reportDoc(result, lang, t), reportJson(result));
}

/** The last part of a path, for "Saved to Downloads: …". */
export const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;

/** Shows a file in the file manager. When that fails, the note to show instead: it failed, then `where` the file is. */
export async function revealOrNote(path: string, t: Strings, where: string): Promise<string | null> {
  return (await framework.revealFile(path)) ? null : t.tour.tray.failed + ' ' + where;
}

/** Shows a saved report in the file manager, or answers the note that says where it was saved. */
export const revealSaved = (path: string, t: Strings) => revealOrNote(path, t, t.savedTo(fileName(path)));

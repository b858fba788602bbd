import { describe, expect, test } from 'vitest';
import { reportDoc, reportJson, reportName, fileName } from './report';
import { en } from './i18n/en';

const result = {
  run_id: '2026-03-01T09:15:00Z-ab.c',
  category: 'audio',
  status: 'fixed',
  summary: 'The sound works.',
  findings: [
    { id: 'a', ok: false, summary: 'Microphone blocked' },
    { id: 'b', ok: true, before_ok: false, summary: 'Speaker unmuted' },
    { id: 'c', ok: true, summary: 'Driver fine' }
  ],
  actions: [
    { fix: 'unmute', status: 'applied', summary: 'Unmuted' },
    { fix: 'mic', status: 'failed', summary: 'Unblock the microphone' }
  ],
  steps_for_user: ['Open {ui:settings} Settings.'],
  needs_user: null
};

describe('saved report', () => {
  test('file name keeps letters, digits, underscore and hyphen only', () => {
    expect(reportName(result.run_id)).toBe('tinkerly-report-2026-03-01T09-15-00Z-ab-c');
    expect(fileName('C:\\Users\\ada\\Downloads\\tinkerly-report-x.pdf')).toBe('tinkerly-report-x.pdf');
  });

  test('six sections always; with a fixed finding only the actions that were not applied are listed', () => {
    const doc = reportDoc(result, 'en', en);
    const sections = doc.sections as Array<{ title: string; rows: unknown[] }>;
    expect(sections.map((s) => s.title)).toEqual(['Details', 'What was wrong', 'What Tinkerly did', 'Steps suggested', 'Tips for the sound', 'Also checked']);
    expect(sections[2].rows).toEqual([{ state: 'ok', text: 'Speaker unmuted' }, { state: 'bad', text: "Unblock the microphone (didn't work)" }]);
    expect(sections[3].rows).toEqual([{ state: 'step', text: 'Open Settings.' }]);
    expect(sections[4].rows).toEqual([]);
    expect(doc).toMatchObject({ tone: 'ok', outcome: 'Fixed', facts: [['Problem area', 'Sound']], id: result.run_id });
    const noFix = reportDoc({ ...result, findings: [] }, 'en', en).sections as Array<{ rows: unknown[] }>;
    expect(noFix[2].rows).toEqual([{ state: 'ok', text: 'Unmuted' }, { state: 'bad', text: "Unblock the microphone (didn't work)" }]);
  });

  test('the JSON keeps key order, strips tokens and adds no tips key', () => {
    const json = reportJson(result);
    expect(Object.keys(JSON.parse(json))).toEqual(Object.keys(result));
    expect(json).not.toContain('{ui:');
    expect(json).not.toContain('"tips"');
    expect(json.split('\n')[1]).toBe('  "run_id": "2026-03-01T09:15:00Z-ab.c",');
  });
});

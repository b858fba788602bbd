import { describe, expect, it } from 'vitest';
import { isStatusInfo } from './statusinfo';

const account = { email: 'a@example.com', plan: 'free', used: 3, limit: 20, resets: '2026-04-01' };
const flagged = { category: 'internet', root_cause: 'internet.down', title: 'No internet', summary: 'The cable is out.' };
const full = {
  online: true,
  test_build: false,
  assistant: 'sign_in_required',
  limit: { summary: 'Paused for two hours.' },
  account: { ...account, computer_used: 4, upgrade_url: 'https://example.com/up' },
  flagged: [{ ...flagged, maybe_deliberate: true }],
  watch: { summary: 'Watching the Wi-Fi' },
  categories: ['internet', 'audio'],
  more: 'keys the page does not read are kept'
};

describe('status record shape', () => {
  it.each([
    ['the smallest record', { online: false }],
    ['every key', full],
    ['signed out and no watch', { online: true, account: null, watch: null }],
    ['an unknown assistant reason', { online: true, assistant: 'something_new' }],
    ['empty lists', { online: true, flagged: [], categories: [] }]
  ])('accepts %s', (_name, answer) => {
    expect(isStatusInfo(answer)).toBe(true);
  });

  it.each([
    ['a text', 'hello'],
    ['null', null],
    ['a list', [{ online: true }]],
    ['no online', { assistant: 'ready' }],
    ['online as text', { online: 'yes' }],
    ['test_build as number', { online: true, test_build: 1 }],
    ['assistant as object', { online: true, assistant: { state: 'ready' } }],
    ['limit without its summary', { online: true, limit: {} }],
    ['account as text', { online: true, account: 'me' }],
    ['account used as text', { online: true, account: { ...account, used: '3' } }],
    ['account without resets', { online: true, account: { email: 'a@b', plan: 'free', used: 1, limit: 2 } }],
    ['flagged as object', { online: true, flagged: flagged }],
    ['a flagged problem without title', { online: true, flagged: [{ ...flagged, title: undefined }] }],
    ['maybe_deliberate as text', { online: true, flagged: [{ ...flagged, maybe_deliberate: 'true' }] }],
    ['watch as text', { online: true, watch: 'wifi' }],
    ['a category that is no text', { online: true, categories: ['audio', 7] }]
  ])('refuses %s', (_name, answer) => {
    expect(isStatusInfo(answer)).toBe(false);
  });
});

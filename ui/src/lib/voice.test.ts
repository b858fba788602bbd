import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Voice, appendHeard, clock, setupPercent, type VoiceDeps } from './voice.svelte';
import { en } from './i18n/en';

type Call = { cmd: string; arg?: unknown };
let calls: Call[];
let field: string;
let focused: number;

/** A voice with scripted speech commands; each answer is a value, a failure code to throw, or a promise. */
function makeVoice(script: Partial<Record<'model' | 'start' | 'stop', unknown>> = {}, progress: Array<{ done: number; total: number }> = []) {
  const answer = async (key: 'model' | 'start' | 'stop') => {
    const a = await script[key];
    if (typeof a === 'string') throw a;
    return a;
  };
  const deps: VoiceDeps = {
    sttModel: async (onProgress) => {
      calls.push({ cmd: 'stt_model' });
      for (const m of progress) onProgress(m);
      await answer('model');
    },
    sttStart: async () => {
      calls.push({ cmd: 'stt_start' });
      await answer('start');
    },
    sttStop: async (lang) => {
      calls.push({ cmd: 'stt_stop', arg: lang });
      return (await answer('stop')) as { text: string; lang: string };
    },
    setInterval: (fn, ms) => setInterval(fn, ms),
    clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
    lang: () => 'de',
    append: (heard) => (field = appendHeard(field, heard)),
    focus: () => focused++
  };
  return new Voice(deps);
}
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  calls = [];
  field = '';
  focused = 0;
});
afterEach(() => {
  vi.useRealTimers();
});

describe('voice input', () => {
  test('set-up progress, recording with the tick, then the transcript after what was typed', async () => {
    let release: () => void = () => {};
    const model = new Promise<void>((r) => (release = r));
    const voice = makeVoice({ model, stop: { text: ' the printer is offline ', lang: 'de' } }, [{ done: 0, total: 0 }, { done: 1, total: 3 }]);
    field = ' my  ';
    voice.press();
    expect(voice.state).toBe('load');
    expect(voice.line(en)).toBe('Setting up voice input 33%');
    voice.press();
    expect(calls.map((c) => c.cmd)).toEqual(['stt_model']);
    release();
    await settle();
    expect(voice.state).toBe('rec');
    await vi.advanceTimersByTimeAsync(7000);
    expect(voice.line(en)).toBe('Listening… 0:07');
    voice.press();
    expect(voice.state).toBe('busy');
    expect(voice.disabled).toBe(true);
    await settle();
    expect(calls).toEqual([{ cmd: 'stt_model' }, { cmd: 'stt_start' }, { cmd: 'stt_stop', arg: 'de' }]);
    expect([voice.state, field, voice.line(en), focused]).toEqual(['idle', 'my the printer is offline', '', 1]);
  });

  test('the recording stops by itself after 60 seconds; nothing heard says so', async () => {
    const voice = makeVoice({ stop: { text: '', lang: 'en' } });
    voice.press();
    await settle();
    await vi.advanceTimersByTimeAsync(59_000);
    expect(voice.state).toBe('rec');
    await vi.advanceTimersByTimeAsync(1000);
    await settle();
    expect(calls.filter((c) => c.cmd === 'stt_stop')).toHaveLength(1);
    expect([voice.state, voice.line(en), field]).toEqual(['idle', "Didn't catch that. Try again", '']);
    await vi.advanceTimersByTimeAsync(5000);
    expect(voice.seconds).toBe(60);
  });

  test.each([
    ['model', 'offline', 'Connect to the internet once to set up voice input'],
    ['model', 'download', "Couldn't set up voice input. Try again"],
    ['start', 'mic_denied', "Tinkerly can't hear the microphone. Allow it in your privacy settings"],
    ['start', 'no_mic', 'No microphone found'],
    ['start', 'failed', "Voice input didn't work. Try again"],
    ['start', 'Device busy', "Voice input didn't work. Try again"],
    ['stop', 'mic_denied', "Tinkerly can't hear the microphone. Allow it in your privacy settings"]
  ] as const)('%s failing with %s shows its text and leaves the field as typed', async (step, code, text) => {
    const voice = makeVoice({ [step]: code, stop: step === 'stop' ? code : { text: 'x', lang: 'en' } });
    field = 'typed';
    voice.press();
    await settle();
    if (step === 'stop') voice.press();
    await settle();
    expect([voice.state, voice.line(en), field]).toEqual(['idle', text, 'typed']);
    voice.clearError();
    expect(voice.line(en)).toBe('');
  });

  test('leaving while recording stops it with no language and ignores what it heard', async () => {
    const voice = makeVoice({ stop: { text: 'ignored', lang: 'en' } });
    voice.press();
    await settle();
    voice.leave();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(calls).toEqual([{ cmd: 'stt_model' }, { cmd: 'stt_start' }, { cmd: 'stt_stop', arg: '' }]);
    expect([voice.state, field]).toEqual(['idle', '']);
  });

  test('leaving while the microphone opens closes it again once it is open', async () => {
    let release: () => void = () => {};
    const voice = makeVoice({ start: new Promise<void>((r) => (release = r)), stop: { text: 'x', lang: '' } });
    voice.press();
    await settle();
    voice.leave();
    release();
    await settle();
    await vi.advanceTimersByTimeAsync(61_000);
    expect(calls.map((c) => c.cmd + ' ' + (c.arg ?? ''))).toEqual(['stt_model ', 'stt_start ', 'stt_stop ']);
    expect([voice.state, field]).toEqual(['idle', '']);
  });

  test('helpers: percentage, field joining, and the clock', () => {
    expect([setupPercent({ done: 5, total: 0 }), setupPercent({ done: 999, total: 1000 }), setupPercent({})]).toEqual([0, 99, 0]);
    expect([appendHeard('', 'hi'), appendHeard('  a b ', 'hi')]).toEqual(['hi', 'a b hi']);
    expect([clock(0), clock(9), clock(60)]).toEqual(['0:00', '0:09', '1:00']);
  });
});

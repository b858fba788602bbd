// Defines window.__TINKERLY_IPC__ before any script of the page runs. Only the top frame of our own page
// gets this script and its token, so nothing else can make calls.
(() => {
  const TOKEN = "@TOKEN@";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tinkerly;
  if (!handler || window.top !== window) return;
  const post = (message) => handler.postMessage(JSON.stringify(message));
  let nextCall = 1;
  let nextChannel = 1;
  const pending = new Map();
  const channels = new Map();
  const listeners = new Map();

  class Channel {
    constructor(onmessage) {
      this.id = nextChannel++;
      this.onmessage = onmessage || (() => {});
      channels.set(this.id, { channel: this, next: 0, held: new Map() });
    }
    toJSON() {
      return { __channel__: this.id };
    }
  }

  // An answer waits until every message sent before it on the call's channels has been delivered.
  const settleIfComplete = (id) => {
    const call = pending.get(id);
    if (!call || !call.answer) return;
    for (const [channelId, count] of Object.entries(call.answer.counts)) {
      const entry = channels.get(Number(channelId));
      if (entry && entry.next < count) return;
    }
    pending.delete(id);
    // The call is over, so are its channels: keeping them would keep each run's progress handler (and all
    // it reaches) for the rest of the page's life.
    for (const channelId of Object.keys(call.answer.counts)) channels.delete(Number(channelId));
    call.answer.ok ? call.resolve(call.answer.value) : call.reject(call.answer.value);
  };

  const ipc = {
    Channel,
    invoke(cmd, args = {}) {
      return new Promise((resolve, reject) => {
        const id = nextCall++;
        pending.set(id, { resolve, reject, answer: null });
        try {
          post({ token: TOKEN, id, cmd, args });
        } catch (error) {
          pending.delete(id);
          reject(String(error));
        }
      });
    },
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      const entry = { handler };
      listeners.get(event).add(entry);
      return Promise.resolve(() => listeners.get(event).delete(entry));
    },
    __answer(id, ok, value, counts) {
      const call = pending.get(id);
      if (!call) return;
      call.answer = { ok, value, counts };
      settleIfComplete(id);
    },
    __channel(channelId, index, message) {
      const entry = channels.get(channelId);
      if (!entry) return;
      entry.held.set(index, message);
      while (entry.held.has(entry.next)) {
        const next = entry.held.get(entry.next);
        entry.held.delete(entry.next);
        entry.next++;
        try {
          entry.channel.onmessage(next);
        } catch (error) {
          console.error(error);
        }
      }
      for (const id of pending.keys()) settleIfComplete(id);
    },
    // Everything the core sends comes in batches, in the order it was sent. One entry's failure stays its own,
    // so the core never needs to send an entry twice.
    __batch(entries) {
      for (const entry of entries) {
        try {
          if (entry[0] === 0) ipc.__channel(entry[1], entry[2], entry[3]);
          else if (entry[0] === 1) ipc.__answer(entry[1], entry[2], entry[3], entry[4]);
          else if (entry[0] === 2) ipc.__event(entry[1], entry[2]);
        } catch (error) {
          console.error(error);
        }
      }
    },
    __event(event, payload) {
      for (const { handler } of listeners.get(event) || []) {
        try {
          handler({ event, payload });
        } catch (error) {
          console.error(error);
        }
      }
    },
  };
  Object.freeze(ipc);
  Object.defineProperty(window, "__TINKERLY_IPC__", { value: ipc, writable: false, configurable: false });

  document.addEventListener("securitypolicyviolation", (e) => {
    post({ token: TOKEN, id: 0, cmd: "plugin:log|csp_violation",
           args: { directive: e.violatedDirective, blocked: e.blockedURI, source: e.sourceFile || "" } });
  });
})();

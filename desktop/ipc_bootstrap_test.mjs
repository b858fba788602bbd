// The page side of the IPC, run in Node with a stand-in for the web view's message handler: channel messages
// that arrive out of order are delivered in order, and an answer waits for every message sent before it.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import vm from "node:vm";

function load() {
  const posted = [];
  const window = { webkit: { messageHandlers: { tinkerly: { postMessage: (m) => posted.push(JSON.parse(m)) } } } };
  window.top = window;
  const context = vm.createContext({ window, document: { addEventListener() {} }, console });
  const source = readFileSync(new URL("./ipc_bootstrap.js", import.meta.url), "utf8").replace("@TOKEN@", "tok");
  vm.runInContext(source, context);
  return { ipc: window.__TINKERLY_IPC__, posted };
}

test("calls carry the token and channels travel as handles", () => {
  const { ipc, posted } = load();
  const channel = new ipc.Channel(() => {});
  ipc.invoke("run", { params: { category: "internet" }, onProgress: channel });
  assert.deepEqual(JSON.parse(JSON.stringify(posted[0])), {
    token: "tok", id: 1, cmd: "run", args: { params: { category: "internet" }, onProgress: { __channel__: channel.id } },
  });
});

test("out-of-order messages are delivered in order and before the answer", async () => {
  const { ipc } = load();
  const seen = [];
  const channel = new ipc.Channel((m) => seen.push(m));
  const answer = ipc.invoke("run", { onProgress: channel }).then((v) => ({ v, seen: [...seen] }));
  ipc.__channel(channel.id, 2, "c");
  ipc.__answer(1, true, "done", { [channel.id]: 4 });
  ipc.__channel(channel.id, 0, "a");
  ipc.__channel(channel.id, 3, "d");
  assert.deepEqual(seen, ["a"]);
  ipc.__channel(channel.id, 1, "b");
  const result = await answer;
  assert.deepEqual(result, { v: "done", seen: ["a", "b", "c", "d"] });
});

test("rejections carry the error text; events reach their listeners until unlisten", async () => {
  const { ipc } = load();
  const failed = ipc.invoke("link_start").catch((e) => e);
  ipc.__answer(1, false, "Command link_start not found", {});
  assert.equal(await failed, "Command link_start not found");
  const events = [];
  const unlisten = await ipc.listen("tray-open", (e) => events.push(e));
  ipc.__event("tray-open", null);
  unlisten();
  ipc.__event("tray-open", null);
  assert.deepEqual(JSON.parse(JSON.stringify(events)), [{ event: "tray-open", payload: null }]);
});

test("a settled call lets go of its channels and their handlers", async (t) => {
  if (typeof globalThis.gc !== "function") return t.skip("needs node --expose-gc");
  const { ipc } = load();
  const seen = [];
  let handler = (m) => seen.push(m);
  const gone = new WeakRef(handler);
  let channel = new ipc.Channel(handler);
  const id = channel.id;
  const open = new ipc.Channel(() => {});
  const openHandler = new WeakRef(open.onmessage);
  const answer = ipc.invoke("run", { onProgress: channel });
  ipc.invoke("stt_model", { onProgress: open });
  handler = channel = null;
  ipc.__channel(id, 0, "a");
  ipc.__answer(1, true, "done", { [id]: 1 });
  assert.equal(await answer, "done");
  ipc.__channel(id, 1, "late");
  assert.deepEqual(seen, ["a"]);
  await new Promise((r) => setImmediate(r));
  globalThis.gc();
  assert.equal(gone.deref(), undefined, "the settled call's handler is still held");
  assert.notEqual(openHandler.deref(), undefined, "a pending call's channel must stay");
});

test("a batch hands its entries on in order, each on its own", async () => {
  const { ipc } = load();
  const seen = [];
  const channel = new ipc.Channel((m) => {
    if (m === "throws") throw new Error("handler failed");
    seen.push(m);
  });
  const answer = ipc.invoke("run", { onProgress: channel }).then((v) => ({ v, seen: [...seen] }));
  const failed = ipc.invoke("status").catch((e) => e);
  const events = [];
  await ipc.listen("tray-fix", (e) => events.push(e.payload));
  const errors = [];
  const quiet = console.error;
  console.error = (e) => errors.push(String(e));
  try {
    ipc.__batch([
      [0, channel.id, 1, "throws"],
      [1, 1, true, "done", { [channel.id]: 3 }],
      [2, "tray-fix", "audio"],
      [0, channel.id, 0, "a"],
      [1, 2, false, "the answer could not be delivered to the page", {}],
      [0, channel.id, 2, "c"],
    ]);
  } finally {
    console.error = quiet;
  }
  assert.deepEqual(await answer, { v: "done", seen: ["a", "c"] });
  assert.equal(await failed, "the answer could not be delivered to the page");
  assert.deepEqual(events, ["audio"]);
  assert.equal(errors.length, 1);
});

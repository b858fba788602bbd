// Makes the calls that a hostile service answers badly, one after the other, and hands what became of each
// to the service through a real command, where the hostile-service test reads it.
const ipc = window.__TINKERLY_IPC__;
const findings = {};

const settle = (promise, ms) =>
  Promise.race([
    promise.then((value) => ({ value }), (error) => ({ error: String(error) })),
    new Promise((resolve) => setTimeout(() => resolve({ unsettled: true }), ms)),
  ]);
const run = (category, onmessage, ms) =>
  settle(ipc.invoke("run", { params: { category }, onProgress: new ipc.Channel(onmessage) }), ms);

async function main() {
  findings.deep_result = await run("deep_result", () => {}, 20000);

  let deepSeen = 0;
  findings.deep_progress = await run("deep_progress", () => deepSeen++, 20000);
  findings.deep_progress_seen = deepSeen;

  // The flood: every message in order and before the answer. Meanwhile a main-thread command goes back and
  // forth, to see how long the page waits for the core while the flood is on.
  let count = 0;
  let outOfOrder = 0;
  let late = 0;
  let answered = false;
  let flooding = true;
  const trips = [];
  const probe = (async () => {
    while (flooding) {
      const start = performance.now();
      await ipc.invoke("window_effect");
      trips.push(performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  })();
  const started = performance.now();
  findings.flood = await run("flood", (message) => {
    if (answered) late++;
    if (!message || message.pct !== count) outOfOrder++;
    count++;
  }, 120000);
  answered = true;
  findings.flood_ms = Math.round(performance.now() - started);
  flooding = false;
  await probe;
  findings.flood_count = count;
  findings.flood_out_of_order = outOfOrder;
  findings.flood_late = late;
  findings.flood_trips = trips.length;
  findings.flood_trip_max_ms = Math.round(Math.max(0, ...trips));

  findings.status = await settle(ipc.invoke("status"), 20000);
  findings.after = await settle(ipc.invoke("window_effect"), 5000);

  await ipc.invoke("chat_event", { conversationId: "hostile", action: "findings", label: JSON.stringify(findings) });
  document.getElementById("state").textContent = "done";
}

main().catch((error) =>
  ipc.invoke("chat_event", { conversationId: "hostile", action: "findings", label: JSON.stringify({ crashed: String(error) }) }));

// Dictation as the page does it, from inside the application's web view: the model is asked for, a
// recording is started and stopped; the findings go to the stand-in service through a real command.
const ipc = window.__TINKERLY_IPC__;
const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));

// The test's service sends this event once the microphone has delivered samples.
const stopSignal = new Promise((resolve) =>
  ipc.listen("service-event", ({ payload }) => payload?.event === "speech_stop" && resolve()));

async function main() {
  const findings = {};
  findings.available = await settle(ipc.invoke("stt_available"));
  const progress = [];
  findings.model = await settle(ipc.invoke("stt_model", { onProgress: new ipc.Channel((m) => progress.push(m)) }));
  findings.model_progress = progress.length;
  findings.stop_first = await settle(ipc.invoke("stt_stop", { lang: "de" }));
  findings.start = await settle(ipc.invoke("stt_start"));
  findings.start_again = await settle(ipc.invoke("stt_start"));
  await stopSignal;
  findings.stop = await settle(ipc.invoke("stt_stop", { lang: "de" }));
  findings.stop_again = await settle(ipc.invoke("stt_stop", { lang: "de" }));
  findings.stop_no_lang = await settle(ipc.invoke("stt_stop", {}));
  await ipc.invoke("chat_event", { conversationId: "speech", action: "findings", label: JSON.stringify(findings) });
  document.getElementById("state").textContent = "done";
}

main().catch((error) =>
  ipc.invoke("chat_event", { conversationId: "speech", action: "findings", label: JSON.stringify({ crashed: String(error) }) }));

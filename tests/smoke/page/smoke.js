// Exercises the framework from inside the application's web view and hands the findings to the stand-in
// service through a real command, where the smoke test reads them.
const ipc = window.__TINKERLY_IPC__;
const findings = { ipc: Boolean(ipc), origin: location.origin };

const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));

async function main() {
  findings.window_effect = await settle(ipc.invoke("window_effect"));
  findings.version = await settle(ipc.invoke("plugin:app|version"));
  findings.not_found = await settle(ipc.invoke("link_start"));
  findings.bad_args = await settle(ipc.invoke("set_locale", {}));
  findings.not_allowed = await settle(ipc.invoke("plugin:updater|check"));

  // The policy must refuse an inline script that carries no hash.
  const violation = new Promise((resolve) =>
    document.addEventListener("securitypolicyviolation", (e) => resolve(e.violatedDirective), { once: true }));
  const inline = document.createElement("script");
  inline.textContent = "window.__inlineRan = true;";
  document.body.appendChild(inline);
  findings.inline_ran = Boolean(window.__inlineRan);
  findings.violation = await Promise.race([violation, new Promise((r) => setTimeout(() => r(null), 3000))]);

  // Progress messages must arrive in order and all before the answer.
  const received = [];
  let answered = false;
  let late = 0;
  const channel = new ipc.Channel((message) => {
    if (answered) late++;
    received.push(message);
  });
  findings.run = await settle(ipc.invoke("run", { params: { category: "internet" }, onProgress: channel }));
  answered = true;
  findings.progress = received;
  findings.late = late;

  await ipc.invoke("chat_event", { conversationId: "smoke", action: "findings", label: JSON.stringify(findings) });
  document.getElementById("state").textContent = "done";
}

main().catch((error) =>
  ipc.invoke("chat_event", { conversationId: "smoke", action: "findings", label: JSON.stringify({ crashed: String(error) }) }));

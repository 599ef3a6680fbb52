// Drives the project's scale hub with the official JavaScript hub client: default transport
// negotiation, an invocation of "CapturaPeso" answered by a weight, an unsolicited weight, a dropped
// link with automatic reconnection, and a stop. Usage: node scale_hub_client.mjs <hub url>
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const signalR = require("@microsoft/signalr");

const hubUrl = process.argv[2];
const base = hubUrl.replace(/\/balancaHub$/, "");
const deadline = setTimeout(() => fail("timed out"), 15000);

function fail(why) {
  console.error(`FAIL: ${why}`);
  process.exit(1);
}

const weights = [];
let waiting = null;
function nextWeight() {
  if (weights.length) return Promise.resolve(weights.shift());
  return new Promise((resolve) => (waiting = resolve));
}

const connection = new signalR.HubConnectionBuilder()
  .withUrl(hubUrl)
  .withAutomaticReconnect([0, 100, 200, 300])
  .configureLogging(signalR.LogLevel.Warning)
  .build();
connection.on("CapturaPeso", (first) => {
  if (waiting) {
    const w = waiting;
    waiting = null;
    w(first);
  } else weights.push(first);
});

async function hook(path, body) {
  const reply = await fetch(base + path, { method: "POST", body });
  if (!reply.ok) fail(`${path} answered ${reply.status}`);
}

try {
  await connection.start();
  if (connection.state !== signalR.HubConnectionState.Connected) fail(`state ${connection.state}`);
  console.log("connected");

  const result = await connection.invoke("CapturaPeso");
  if (result !== null) fail(`completion result ${JSON.stringify(result)}`);
  const answered = await nextWeight();
  if (answered?.peso !== 0.735) fail(`answered ${JSON.stringify(answered)}`);
  console.log("weighed 0.735");

  await hook("/__test/push", "1.25");
  const pushed = await nextWeight();
  if (pushed?.peso !== 1.25) fail(`pushed ${JSON.stringify(pushed)}`);
  console.log("unsolicited 1.25");

  const back = new Promise((resolve) => connection.onreconnected(resolve));
  await hook("/__test/drop", "");
  await back;
  await connection.send("CapturaPeso");
  const again = await nextWeight();
  if (again?.peso !== 0.735) fail(`after reconnection ${JSON.stringify(again)}`);
  console.log("reconnected");

  await connection.stop();
  console.log("stopped");
} catch (e) {
  fail(e?.stack ?? String(e));
}
clearTimeout(deadline);

// The recordings of reigns in the browser. The game records each reign
// into /play/replays as it goes (in memory); this keeps them in the
// browser's storage (IndexedDB, a database of their own), the newest 50:
// what the game has written so far is stored every few seconds while a
// reign is played and at its end, so a closed tab loses at most the last
// seconds. Below the screen a stored recording can be downloaded or played
// back, and a recording file from the disk played.
import { game } from "./game.js";

const DIR = "/play/replays";
const PLAYED = "/play/.playback.rec";  // the recording being played back
const KEEP = 50;
const DB_NAME = "kelvoran-replays", STORE = "recordings";
let db = null;
const sizes = new Map();  // name -> size stored
const api = {};
export const replays = api;

function open() {
  return new Promise((resolve, reject) => {
    if (!window.indexedDB) return reject(new Error("no IndexedDB"));
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function done(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

const store = mode => db.transaction(STORE, mode).objectStore(STORE);
const names = async () => db ? (await done(store("readonly").getAllKeys())).map(String).sort() : [];

async function list() {
  const select = document.getElementById("replays");
  const all = (await names()).reverse();
  const chosen = select.value;
  select.replaceChildren(...all.map(n => new Option(n, n, false, n === chosen)));
  document.getElementById("replay-download").disabled = all.length === 0;
  document.getElementById("replay-play").disabled = all.length === 0;
}

// What the game has written since the last look goes to the storage;
// the oldest beyond KEEP go. A storage that fails keeps what it had (the
// saved games' storage says what the browser's storage does).
api.sync = async () => {
  try {
    await storeNew();
  } catch (e) {
    console.warn("recordings not stored: " + (e && e.message || e));
  }
};

async function storeNew() {
  if (!db) return;
  let files = [];
  try {
    files = game.FS.readdir(DIR).filter(n => n.endsWith(".rec"));
  } catch (e) {
    return;
  }
  let changed = false;
  for (const name of files) {
    const size = game.FS.stat(DIR + "/" + name).size;
    if (sizes.get(name) === size) continue;
    await done(store("readwrite").put(game.FS.readFile(DIR + "/" + name), name));
    sizes.set(name, size);
    changed = true;
  }
  if (!changed) return;
  const all = await names();
  for (const old of all.slice(0, Math.max(0, all.length - KEEP))) await done(store("readwrite").delete(old));
  await list();
}

api.start = async () => {
  try {
    db = await open();
    await list();
  } catch (e) {
    db = null;
  }
  setInterval(() => { if (document.body.dataset.game === "running") api.sync(); }, 3000);
};

async function bytesOf(name) {
  try {
    return db ? await done(store("readonly").get(name)) : null;
  } catch (e) {
    return null;
  }
}

// The page's way of playing a recording of the game's folder (page.js).
api.onPlay = async () => {};
// The game reads the recording whole as its playback starts and holds it
// in its own compact form: the page's copy is let go then.
async function play(bytes) {
  game.FS.writeFile(PLAYED, bytes);
  await api.onPlay(PLAYED);
  try {
    game.FS.unlink(PLAYED);
  } catch (e) {
    // already gone
  }
}

document.getElementById("replay-download").addEventListener("click", async () => {
  const name = document.getElementById("replays").value;
  const bytes = name && await bytesOf(name);
  if (!bytes) return;
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
});
document.getElementById("replay-play").addEventListener("click", async () => {
  const name = document.getElementById("replays").value;
  const bytes = name && await bytesOf(name);
  if (bytes) play(bytes);
});
document.getElementById("replay-upload").addEventListener("change", async e => {
  const file = e.target.files[0];
  e.target.value = "";
  if (file) play(new Uint8Array(await file.arrayBuffer()));
});

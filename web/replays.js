// The recordings of reigns in the browser. The game records each reign
// into /play/replays as it goes (in memory); this keeps them in the
// browser's storage (IndexedDB, a database of their own), the newest 50:
// what the game has written so far is stored every few seconds while a
// reign is played and at its end, so a closed tab loses at most the last
// seconds. Below the screen a stored recording can be downloaded or played
// back, and a recording file from the disk played.
import { game } from "./game.js";
import { show } from "./texts.js";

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

// The name a recording of this tab is stored under: its own for a file
// already stored, else the game's name, or when another tab (opened in the
// same second) has stored one of that name, the next free one. Chosen and
// stored in one transaction, so that two tabs never take one name.
const storedAs = new Map();  // name in the game's folder -> name in the storage
function put(name, bytes) {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(STORE, "readwrite");
    const os = tx.objectStore(STORE);
    let key = storedAs.get(name);
    // A put refused at once (a storage that fails) ends the transaction.
    const putAs = k => {
      try {
        os.put(bytes, k);
      } catch (e) {
        tx.abort();
        reject(e);
      }
    };
    if (key) {
      putAs(key);
    } else {
      const request = os.getAllKeys();
      request.onsuccess = () => {
        key = freeName(name, new Set(request.result.map(String)));
        putAs(key);
      };
    }
    tx.oncomplete = () => {
      storedAs.set(name, key);
      resolve();
    };
    tx.onabort = tx.onerror = () => reject(tx.error);
  });
}

// The name, or with its number (…-NN.rec) counted on, the first not taken.
function freeName(name, taken) {
  if (!taken.has(name)) return name;
  const m = /^(.*-)(\d+)\.rec$/.exec(name);
  const stem = m ? m[1] : name.replace(/\.rec$/, "") + "-";
  for (let n = m ? Number(m[2]) + 1 : 1; ; n++) {
    const next = stem + String(n).padStart(2, "0") + ".rec";
    if (!taken.has(next)) return next;
  }
}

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
    await put(name, game.FS.readFile(DIR + "/" + name));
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
// A recording file of the player's: its size looked at before it is read
// (the game refuses a larger one anyway), a file that cannot be read said.
const status = document.getElementById("recordings-status");
document.getElementById("replay-upload").addEventListener("change", async e => {
  const file = e.target.files[0];
  e.target.value = "";
  if (!file) return;
  if (!game._kel_recording_size_limit) return show(status, "Игра ещё загружается");
  const limit = game._kel_recording_size_limit();
  if (file.size > limit) return show(status, "Слишком большой файл: запись не больше {0} МБ", limit / (1024 * 1024));
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    return show(status, "Файл не читается: {0}", error && error.name || String(error));
  }
  show(status, "");
  play(bytes);
});

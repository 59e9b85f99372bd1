// The player's own files (the hall of fame, saved games) kept in the
// browser's storage, IndexedDB. The game's folder /play is in memory: at
// start the stored files are copied into it beside the shipped ones, and
// after each screen what the game wrote goes back, file by file, merged
// with what another tab of the site may have stored in the meantime:
// - a file another tab stored is copied into this tab's folder at once
//   (a message on a BroadcastChannel), unless this tab changed it too;
// - a hall of fame that this tab changed from a list no longer stored has
//   the rulers it added placed into the stored list by the game's own rule
//   (kel_merge_scores), as the game does on disk under its folder's lock;
// - nothing is ever removed from the storage.
// Without IndexedDB (missing, refused, failing or full) the game plays on
// in memory, and the page says so and names the files that were not kept.
// Uploaded saved games are refused unless the game could load them.
import { answer, ask, game } from "./game.js";
import { language, onLanguage, t } from "./texts.js";

const DIR = "/play";   // the game's current directory
const PACK = "/pack";  // the shipped data files, packed into the site
// The layout of Emscripten's IDBFS, which this page used before: the
// files stored then are found again.
const DB_NAME = DIR, DB_VERSION = 21, STORE = "FILE_DATA";
const FILE_MODE = 0o100644;
// A storage that gives no answer at all (some private modes) is given up.
const OPEN_PATIENCE_MS = 5000;
// The most the game reads of a saved game.
const OWN_FILE_LIMIT = 64 * 1024;

let db = null;
let missing = [""];          // why there is no storage, as [text, values...] for t()
let failure = [""];          // why the last write failed
const known = new Map();     // name -> bytes as stored (or shipped), as far as this tab knows
const looks = new Map();     // name -> size and time at the last look
const unsaved = new Set();   // files the storage does not hold as the game wrote them
let writing = false, again = false;
let waiting = [];            // flush()es waiting for the writes to end
const heard = [];            // the other tabs' files that came before the folder was filled
const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("kelvoran-storage") : null;
const api = { onChange: () => {} };
export const storage = api;

const same = (a, b) => !!a && !!b && a.length === b.length && a.every((v, i) => v === b[i]);
const own = name => name === "scores" || /\.sav$/i.test(name);
const pathOf = name => DIR + "/" + name;

function lookOf(name) {
  try {
    const st = game.FS.stat(pathOf(name));
    return game.FS.isFile(st.mode) ? st.size + ":" + st.mtime.getTime() : null;
  } catch (e) {
    return null;
  }
}

function place(name, bytes) {
  game.FS.writeFile(pathOf(name), bytes);
  looks.set(name, lookOf(name));
}

// Why a write failed, as [text, values...] for t().
function reason(error) {
  const name = error && error.name || String(error);
  if (name === "QuotaExceededError") return ["хранилище переполнено"];
  return ["ошибка хранилища: {0}", name];
}

function show() {
  const line = document.getElementById("storage-status");
  const lines = [];
  if (!db) {
    lines.push(t("Хранилище браузера недоступно ({0}): сохранённые игры и таблица рекордов пропадут, когда страница закроется.",
      t(...missing)));
  }
  if (unsaved.size) {
    const names = [...unsaved].sort().join(", ");
    lines.push(db ? t("НЕ сохранено в браузере: {0} ({1}). Скачайте, чтобы не потерять.", names, t(...failure))
      : t("НЕ сохранено в браузере: {0}. Скачайте, чтобы не потерять.", names));
  }
  line.textContent = lines.join("\n");
  line.hidden = lines.length === 0;
  document.body.dataset.storage = writing ? "saving" : unsaved.size ? "failed" : db ? "saved" : "none";
}

// ------------------------------------------------------------ start

function open() {
  return new Promise((resolve, reject) => {
    let request;
    try {
      if (!window.indexedDB) throw Object.assign(new Error("no IndexedDB"), { said: ["нет IndexedDB"] });
      request = indexedDB.open(DB_NAME, DB_VERSION);
    } catch (e) {
      reject(e);
      return;
    }
    let late = false;
    const timer = setTimeout(() => {
      late = true;
      reject(Object.assign(new Error("no answer"), { said: ["нет ответа"] }));
    }, OPEN_PATIENCE_MS);
    request.onupgradeneeded = () => {
      const d = request.result;
      if (!d.objectStoreNames.contains(STORE))
        d.createObjectStore(STORE).createIndex("timestamp", "timestamp", { unique: false });
    };
    request.onsuccess = () => {
      clearTimeout(timer);
      if (late) request.result.close();
      else resolve(request.result);
    };
    request.onerror = () => {
      clearTimeout(timer);
      reject(request.error);
    };
  });
}

// The stored files of the folder: name -> bytes.
function readAll(d) {
  return new Promise((resolve, reject) => {
    const files = new Map();
    const tx = d.transaction(STORE, "readonly");
    const request = tx.objectStore(STORE).openCursor();
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) return;
      const key = String(cursor.key);
      const name = key.slice(DIR.length + 1);
      if (key.startsWith(DIR + "/") && name && !name.includes("/") && cursor.value &&
          cursor.value.contents instanceof Uint8Array)
        files.set(name, cursor.value.contents);
      cursor.continue();
    };
    tx.oncomplete = () => resolve(files);
    tx.onabort = () => reject(tx.error);
  });
}

function fill(stored) {
  for (const [name, bytes] of stored) {
    // Earlier pages stored the whole folder: a data file comes from this
    // site, the hall of fame and the saved games from the storage.
    if (name.startsWith(".") || (!own(name) && lookOfPack(name))) continue;
    place(name, bytes);
    known.set(name, bytes);
  }
  for (const name of game.FS.readdir(PACK)) {
    // A folder there is another edition's.
    if (name === "." || name === ".." || known.has(name) || !lookOfPack(name)) continue;
    // A first hall of fame is the one the page's edition ships.
    const lang = language();
    const edition = lang !== "ru" ? PACK + "/" + lang + "/" + name : "";
    const bytes = game.FS.readFile(name === "scores" && edition && lookOfPack(lang + "/" + name) ? edition
      : PACK + "/" + name);
    place(name, bytes);
    known.set(name, bytes);
  }
}

function lookOfPack(name) {
  try {
    return game.FS.isFile(game.FS.stat(PACK + "/" + name).mode);
  } catch (e) {
    return false;
  }
}

// The player's files as stored, read without the game (a page whose game
// cannot start still offers them): name -> bytes, empty without a storage.
export async function storedOwnFiles() {
  try {
    const d = await open();
    try {
      const files = await readAll(d);
      return new Map([...files].filter(([name]) => own(name)));
    } finally {
      d.close();
    }
  } catch (e) {
    return new Map();
  }
}

// Before the game starts (a run dependency of the page's module): the
// storage opened and read.
let stored = new Map();
api.mount = () => {
  game.FS.mkdir(DIR);
  game.kelSaveFiles = () => sync(false);
  game.addRunDependency("kelvoran-storage");
  open().then(d => readAll(d).then(files => ({ d, files }), e => {
    d.close();
    throw e;
  })).then(({ d, files }) => {
    db = d;
    stored = files;
    // Another version of the page asks for the storage: this one lets go.
    db.onversionchange = () => {
      db.close();
      db = null;
      missing = ["открыто другой версией страницы"];
      show();
    };
  }, e => {
    missing = e && e.said || (e && e.message ? [e.message] : reason(e));
    console.warn("kelvoran: playing without the browser's storage", e);
  }).then(() => game.removeRunDependency("kelvoran-storage"));
};

// Once the runtime stands: the packed data files are all there only
// then (they arrive as run dependencies of their own, maybe after the
// storage answered), and the game's folder is filled.
api.fill = () => {
  for (const [name, contents] of heard.splice(0)) if (fromAnotherTab(name, contents)) stored.set(name, contents);
  fill(stored);
  stored = null;
  show();
  api.onChange();
};

// ------------------------------------------------------------ writes

// The files the game changed since they were last stored, as [name, bytes].
function changes(retry) {
  const out = [];
  for (const name of game.FS.readdir(DIR)) {
    // The temporaries of a write in progress start with a dot.
    if (name.startsWith(".")) continue;
    const look = lookOf(name);
    if (look === null || (look === looks.get(name) && !(retry && unsaved.has(name)))) continue;
    looks.set(name, look);
    const bytes = game.FS.readFile(pathOf(name));
    if (!same(bytes, known.get(name))) out.push([name, bytes]);
    else unsaved.delete(name);
  }
  return out;
}

const mergeScores = (stored, before, after) =>
  answer(ask(game._kel_merge_scores, stored, before || new Uint8Array(), after));

// Stores the files in one transaction; true when it committed.
function store(files) {
  return new Promise(resolve => {
    const merged = new Map();
    let tx;
    try {
      tx = db.transaction(STORE, "readwrite");
      const os = tx.objectStore(STORE);
      for (const [name, bytes] of files) {
        const request = os.get(pathOf(name));
        request.onsuccess = () => {
          const stored = request.result && request.result.contents;
          let out = bytes;
          if (name === "scores" && stored instanceof Uint8Array && !same(stored, known.get(name)))
            out = mergeScores(stored, known.get(name), bytes) || bytes;
          merged.set(name, out);
          try {
            os.put({ timestamp: new Date(), mode: FILE_MODE, contents: out }, pathOf(name));
          } catch (e) {
            failure = reason(e);
            tx.abort();
          }
        };
      }
    } catch (e) {
      failure = reason(e);
      resolve(false);
      return;
    }
    tx.oncomplete = () => {
      for (const [name, out] of merged) {
        // The merged list replaces the tab's own, unless the game wrote
        // the file again meanwhile: that is stored next, merged with what
        // it stems from, the tab's list as it was.
        const bytes = files.find(f => f[0] === name)[1];
        const rewritten = lookOf(name) !== looks.get(name);
        if (out !== bytes && !rewritten) place(name, out);
        known.set(name, rewritten ? bytes : out);
        unsaved.delete(name);
        if (channel) channel.postMessage({ name, contents: out });
      }
      resolve(true);
    };
    tx.onabort = () => {
      if (tx.error) failure = reason(tx.error);
      else if (!failure[0]) failure = ["запись прервана"];
      resolve(false);
    };
  });
}

// Called by the game before each new screen and by the page; `retry`
// tries once more what could not be stored before.
function sync(retry) {
  // One write at a time: what changes meanwhile is looked at after it.
  if (writing) {
    again = true;
    return;
  }
  const files = changes(retry);
  if (!files.length) return;
  for (const [name] of files) unsaved.add(name);
  api.onChange();
  if (!db) {
    show();
    return;
  }
  writing = true;
  show();
  store(files).then(ok => {
    writing = false;
    if (!ok) console.warn("kelvoran: the browser's storage could not be written:", failure);
    if (again) {
      again = false;
      sync(false);
    }
    if (!writing) {
      show();
      const done = waiting;
      waiting = [];
      for (const resolve of done) resolve(unsaved.size === 0);
    }
  });
}

// Stores what is left to store; resolves to whether the storage holds
// every file as the game wrote it.
api.flush = () => {
  sync(true);
  if (!writing) return Promise.resolve(unsaved.size === 0);
  return new Promise(resolve => waiting.push(resolve));
};

// Whether the storage holds the file as the game last wrote it.
api.isStored = name => !!db && !unsaved.has(name);
api.notStoredLine = () => t("Но в браузере она НЕ сохранена: скачайте её, чтобы не потерять.") + "\n";

// A file another tab stored.
if (channel) {
  channel.onmessage = e => {
    const { name, contents } = e.data || {};
    if (!db || typeof name !== "string" || !(contents instanceof Uint8Array)) return;
    // Before the game can judge it: judged when the folder is filled.
    if (stored) {
      heard.push([name, contents]);
      return;
    }
    if (!fromAnotherTab(name, contents)) return;
    let mine = null;
    try {
      mine = game.FS.readFile(pathOf(name));
    } catch (err) {
    }
    // Changed here as well: the two meet when this tab stores its own.
    if (mine && !same(mine, known.get(name))) return;
    place(name, contents);
    known.set(name, contents);
    api.onChange();
  };
}

// Whatever comes over the channel is taken as an upload is: only the
// player's own files (the hall of fame, a saved game under a name the game
// could type), no larger than the game reads them, and read by the game's
// own rules; anything else is dropped with a word in the console.
function fromAnotherTab(name, contents) {
  // A hall of fame is taken as the game writes one: read and written
  // again by the game, it is the same bytes.
  const ok = own(name) && contents.length <= OWN_FILE_LIMIT && (name === "scores"
    ? same(answer(ask(game._kel_merge_scores, contents, contents, contents)), contents)
    : new TextDecoder().decode(answer(ask(game._kel_upload_file_name, new TextEncoder().encode(name))) ||
        new Uint8Array()) === name && ask(game._kel_is_saved_game, contents) === 1);
  if (!ok) console.warn("kelvoran: a message of another tab is not one of the player's files:", name.slice(0, 64));
  return ok;
}

// ----------------------------------------------------------- uploads

// Puts an uploaded saved game into the folder when the game could load
// it; the page's message on what became of it, as [text, values...] for t().
api.upload = async file => {
  if (!game.calledRun) return ["Игра ещё загружается"];
  const tooBig = ["Слишком большой файл: сохранённая игра не больше 64 КБ"];
  if (file.size > OWN_FILE_LIMIT) return tooBig;
  const fileName = answer(ask(game._kel_upload_file_name, new TextEncoder().encode(file.name)));
  if (!fileName) return ["Такое имя игре не набрать: нужен файл ИМЯ.sav, имя до 8 букв, цифр или знаков, без точки в начале"];
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.length > OWN_FILE_LIMIT) return tooBig;
  if (!ask(game._kel_is_saved_game, bytes)) return ["Это не сохранённая игра: в ней не только числа"];
  const name = new TextDecoder().decode(fileName);
  game.FS.writeFile(pathOf(name), bytes);
  sync(false);
  return ["Загружено: {0}", name];
};

onLanguage(() => { if (!stored) show(); });


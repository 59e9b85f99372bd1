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
"use strict";

const kelStorage = (() => {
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
  let missing = "";            // why there is no storage
  let failure = "";            // why the last write failed
  const known = new Map();     // name -> bytes as stored (or shipped), as far as this tab knows
  const looks = new Map();     // name -> size and time at the last look
  const unsaved = new Set();   // files the storage does not hold as the game wrote them
  let writing = false, again = false;
  let waiting = [];            // flush()es waiting for the writes to end
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("kelvoran-storage") : null;
  const api = { onChange: () => {} };

  const same = (a, b) => !!a && !!b && a.length === b.length && a.every((v, i) => v === b[i]);
  const own = name => name === "scores" || /\.sav$/i.test(name);
  const pathOf = name => DIR + "/" + name;

  function lookOf(name) {
    try {
      const st = FS.stat(pathOf(name));
      return FS.isFile(st.mode) ? st.size + ":" + st.mtime.getTime() : null;
    } catch (e) {
      return null;
    }
  }

  function place(name, bytes) {
    FS.writeFile(pathOf(name), bytes);
    looks.set(name, lookOf(name));
  }

  function reason(error) {
    const name = error && error.name || String(error);
    if (name === "QuotaExceededError") return "хранилище переполнено / the storage is full";
    return "ошибка хранилища / storage error: " + name;
  }

  function show() {
    const line = document.getElementById("storage-status");
    const lines = [];
    if (!db) {
      lines.push("Хранилище браузера недоступно (" + missing + "): сохранённые игры и таблица рекордов " +
        "пропадут, когда страница закроется. / The browser's storage is unavailable: saved games and the hall " +
        "of fame are lost when the page closes.");
    }
    if (unsaved.size) {
      const names = [...unsaved].sort().join(", ");
      lines.push("НЕ сохранено в браузере / NOT stored in the browser: " + names + (db ? " (" + failure + ")" : "") +
        ". Скачайте, чтобы не потерять. / Download to keep it.");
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
        if (!window.indexedDB) throw new Error("нет IndexedDB / no IndexedDB");
        request = indexedDB.open(DB_NAME, DB_VERSION);
      } catch (e) {
        reject(e);
        return;
      }
      let late = false;
      const timer = setTimeout(() => {
        late = true;
        reject(new Error("нет ответа / no answer"));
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
    for (const name of FS.readdir(PACK)) {
      // A folder there is another edition's.
      if (name === "." || name === ".." || known.has(name) || !lookOfPack(name)) continue;
      // A first hall of fame is the one the page's edition ships.
      const edition = typeof language === "string" && language !== "ru" ? PACK + "/" + language + "/" + name : "";
      const bytes = FS.readFile(name === "scores" && edition && lookOfPack(language + "/" + name) ? edition
        : PACK + "/" + name);
      place(name, bytes);
      known.set(name, bytes);
    }
  }

  function lookOfPack(name) {
    try {
      return FS.isFile(FS.stat(PACK + "/" + name).mode);
    } catch (e) {
      return false;
    }
  }

  // Before the game starts (a run dependency of the page's module): the
  // storage opened and read.
  let stored = new Map();
  api.mount = () => {
    FS.mkdir(DIR);
    Module.kelSaveFiles = () => sync(false);
    Module.addRunDependency("kelvoran-storage");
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
        missing = "открыто другой версией страницы / opened by another version of the page";
        show();
      };
    }, e => {
      missing = e && e.message || reason(e);
      console.warn("kelvoran: playing without the browser's storage", e);
    }).then(() => Module.removeRunDependency("kelvoran-storage"));
  };

  // Once the runtime stands: the packed data files are all there only
  // then (they arrive as run dependencies of their own, maybe after the
  // storage answered), and the game's folder is filled.
  api.fill = () => {
    fill(stored);
    stored = null;
    show();
    api.onChange();
  };

  // ------------------------------------------------------------ writes

  // The files the game changed since they were last stored, as [name, bytes].
  function changes(retry) {
    const out = [];
    for (const name of FS.readdir(DIR)) {
      // The temporaries of a write in progress start with a dot.
      if (name.startsWith(".")) continue;
      const look = lookOf(name);
      if (look === null || (look === looks.get(name) && !(retry && unsaved.has(name)))) continue;
      looks.set(name, look);
      const bytes = FS.readFile(pathOf(name));
      if (!same(bytes, known.get(name))) out.push([name, bytes]);
      else unsaved.delete(name);
    }
    return out;
  }

  // Calls the game's function with the byte arrays as (pointer, size)
  // pairs, and returns what it returns. Not through ccall: that would wait
  // for the game, paused at a key, and take over the promise of its end.
  function ask(fn, ...arrays) {
    const pointers = arrays.map(a => {
      const p = Module._malloc(a.length + 1);
      Module.HEAPU8.set(a, p);
      return p;
    });
    try {
      return fn(...pointers.flatMap((p, i) => [p, arrays[i].length]));
    } finally {
      for (const p of pointers) Module._free(p);
    }
  }

  // The bytes of the game's answer of that size, null for none.
  function answer(size) {
    const p = Module._kel_answer();
    return size > 0 ? Module.HEAPU8.slice(p, p + size) : null;
  }

  const mergeScores = (stored, before, after) =>
    answer(ask(Module._kel_merge_scores, stored, before || new Uint8Array(), after));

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
        else if (!failure) failure = "запись прервана / the write was aborted";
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
  api.notStoredLine = "Но в браузере она НЕ сохранена: скачайте её, чтобы не потерять. / " +
    "But it is NOT stored in the browser: download it to keep it.\n";

  // A file another tab stored.
  if (channel) {
    channel.onmessage = e => {
      const { name, contents } = e.data || {};
      if (!db || typeof name !== "string" || !(contents instanceof Uint8Array) || name.includes("/")) return;
      // Before the folder is filled: filled with this one.
      if (stored) {
        stored.set(name, contents);
        return;
      }
      let mine = null;
      try {
        mine = FS.readFile(pathOf(name));
      } catch (err) {
      }
      // Changed here as well: the two meet when this tab stores its own.
      if (mine && !same(mine, known.get(name))) return;
      place(name, contents);
      known.set(name, contents);
      api.onChange();
    };
  }

  // ----------------------------------------------------------- uploads

  // Puts an uploaded saved game into the folder when the game could load
  // it; the page's message on what became of it.
  api.upload = async file => {
    if (!Module.calledRun) return "Игра ещё загружается / The game is still loading";
    const tooBig = "Слишком большой файл: сохранённая игра не больше 64 КБ / Too big: a saved game is at most 64 KiB";
    if (file.size > OWN_FILE_LIMIT) return tooBig;
    const fileName = answer(ask(Module._kel_upload_file_name, new TextEncoder().encode(file.name)));
    if (!fileName) {
      return "Такое имя игре не набрать: нужен файл ИМЯ.sav, имя до 8 букв, цифр или знаков, без точки в начале / " +
        "The game cannot type that name: needs a NAME.sav file, up to 8 letters, digits or signs, no leading dot";
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length > OWN_FILE_LIMIT) return tooBig;
    if (!ask(Module._kel_is_saved_game, bytes))
      return "Это не сохранённая игра: в ней не только числа / Not a saved game: not numbers alone";
    const name = new TextDecoder().decode(fileName);
    FS.writeFile(pathOf(name), bytes);
    sync(false);
    return "Загружено: " + name + " / Uploaded";
  };

  return api;
})();

// The page around the game: the canvas the VGA renderer draws into, the
// keyboard and the on-screen keys turned into the PC's key codes, the
// download and upload of the player's saved games (kept in the browser's
// storage by storage.js), and a new game once one ends.
"use strict";

const GAME_DIR = "/play";   // the game's current directory (storage.js)

// ------------------------------------------------------------ edition

// The page and the game in one language: the one chosen with the switch
// below the screen (remembered), else the browser's own when an edition
// speaks it (English for "en"), else Russian.
const PAGE_TEXTS = {
  ru: { loading: "Загрузка…", ended: "Игра окончена.", "end-download": "Скачать сохранённую игру",
    "new-game": "Новая игра", saves: "Сохранённые игры", "download-label": "Скачать:", download: "Скачать",
    "upload-label": "Загрузить в браузер:", screen: "Экран игры Kelvoran", keys: "Клавиши", edition: "Язык",
    "exit-code": "код выхода",
    "how-to": "Цифры выбирают, Enter вводит, Esc — назад и выход, F1 — справка; на телефоне коснитесь экрана, " +
      "чтобы набрать имя.", crt: "Экран 4:3, как ЭЛТ",
    recordings: "Записи партий", "recordings-label": "Запись:", "replay-play": "Показать",
    "replay-upload-label": "Показать файл:", "replay-keys": "Пробел — пауза, S — сезон, F — быстрее, Esc — выход" },
  en: { loading: "Loading…", ended: "The game has ended.", "end-download": "Download the saved game",
    "new-game": "New game", saves: "Saved games", "download-label": "Download:", download: "Download",
    "upload-label": "Upload to the browser:", screen: "The game's screen, Kelvoran", keys: "Keys",
    edition: "Language", "exit-code": "exit code",
    "how-to": "Digits choose, Enter enters, Esc goes back and quits, F1 is help; on a phone tap the screen " +
      "to type a name.", crt: "4:3 screen, like a CRT",
    recordings: "Recordings", "recordings-label": "Recording:", "replay-play": "Play",
    "replay-upload-label": "Play a file:", "replay-keys": "Space pauses, S plays a season, F is faster, Esc leaves" },
};
const LANG_KEY = "kelvoran-lang";
function chosenLanguage() {
  let stored = null;
  try {
    stored = localStorage.getItem(LANG_KEY);
  } catch (e) {}
  if (PAGE_TEXTS[stored]) return stored;
  const browser = (navigator.language || "").toLowerCase().split(/[-_]/)[0];
  return PAGE_TEXTS[browser] ? browser : "ru";
}
let language = chosenLanguage();
const say = key => PAGE_TEXTS[language][key];
function showLanguage() {
  document.documentElement.lang = language;
  for (const e of document.querySelectorAll("[data-text]")) e.textContent = say(e.dataset.text);
  for (const e of document.querySelectorAll("[data-label]")) e.setAttribute("aria-label", say(e.dataset.label));
  for (const b of document.querySelectorAll("#edition button")) b.setAttribute("aria-pressed", b.dataset.lang === language);
  if (window.kelLettersFor) window.kelLettersFor(language);
}
document.getElementById("edition").addEventListener("click", e => {
  const b = e.target.closest("button");
  if (!b || !PAGE_TEXTS[b.dataset.lang]) return;
  language = b.dataset.lang;
  try {
    localStorage.setItem(LANG_KEY, language);
  } catch (e) {}
  showLanguage();
  // A game in play goes on in the other edition from its next screen.
  // Called directly: ccall, with the game paused at a key, would wait for
  // the game and take over the promise of its end (the game then hangs).
  if (gameRunning && Module._kel_set_edition) {
    const bytes = new TextEncoder().encode(language + "\0");
    const text = Module._malloc(bytes.length);
    Module.HEAPU8.set(bytes, text);
    Module._kel_set_edition(text);
    Module._free(text);
  }
  canvas.focus();
});
showLanguage();

const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const statusLine = document.getElementById("status");

var Module = {
  kelKeys: [],
  kelWake: null,
  noInitialRun: true,
  print: text => console.log(text),
  printErr: text => console.warn(text),
  preRun: [kelStorage.mount],
  onRuntimeInitialized: () => {
    statusLine.textContent = "";
    kelStorage.fill();
    kelReplays.start();
    startGame();
  },
};
window.Module = Module;

// ----------------------------------------------------------------- screen

let firstFrame = true;
Module.kelDraw = (pointer, x, y, w, h) => {
  const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, pointer, 720 * 400 * 4);
  context.putImageData(new ImageData(pixels, 720, 400), 0, 0, x, y, w, h);
  if (firstFrame) {
    firstFrame = false;
    window.kelFirstFrameMs = performance.now();
  }
  window.kelFrames = (window.kelFrames || 0) + 1;
};

const screenText = document.getElementById("screen-text");
Module.kelScreenText = text => { screenText.textContent = text; };

// ------------------------------------------------------------------- keys

function pushKeys(codes) {
  if (!gameRunning) return;
  Module.kelKeys.push(...codes);
  if (Module.kelWake) Module.kelWake();
}

// The PC codes of a key press, from the game's one keyboard table, or null
// for one the game never sees. AltGr types a character of its own.
function pcCodes(e) {
  if (e.metaKey) return null;
  const altGr = e.getModifierState && e.getModifierState("AltGraph");
  const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey && !altGr ? 2 : 0) | (e.altKey && !altGr ? 4 : 0);
  const packed = pcKey(e.key, mods);
  return packed < 0 ? null : packed >= 256 ? [0, packed - 256] : [packed];
}
// The table's packed codes of a key's name and modifiers. Called directly,
// not through ccall, for the same reason as the edition's switch above.
function pcKey(name, mods) {
  const bytes = new TextEncoder().encode(name + "\0");
  const text = Module._malloc(bytes.length);
  Module.HEAPU8.set(bytes, text);
  try {
    return Module._kel_pc_key(text, mods);
  } finally {
    Module._free(text);
  }
}

document.addEventListener("keydown", e => {
  if (e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement) return;
  if (!Module._kel_cp866_of) return;
  // Tab moves between the page's controls; the game has no use for it.
  if (e.key === "Tab") return;
  const codes = pcCodes(e);
  // F1 would open the browser's help, Backspace go back, space scroll.
  if (codes || /^F\d+$/.test(e.key)) e.preventDefault();
  if (codes) pushKeys(codes);
});

document.getElementById("touch-keys").addEventListener("click", e => {
  const b = e.target.closest("button");
  if (!b || !b.dataset.keys) return;
  pushKeys(b.dataset.keys.split(",").map(Number));
  canvas.focus();
});
window.addEventListener("touchstart", () => {
  if (!document.body.classList.contains("touch")) {
    document.body.classList.add("touch");
    layOut();
  }
}, { passive: true });

// ------------------------------------------------------------ saved games

const savesList = document.getElementById("saves");
const filesStatus = document.getElementById("files-status");
kelStorage.onChange = listSaves;
function listSaves() {
  const names = FS.readdir(GAME_DIR).filter(n => n.toLowerCase().endsWith(".sav")).sort();
  const chosen = savesList.value;
  savesList.replaceChildren(...names.map(n => new Option(n, n, false, n === chosen)));
  document.getElementById("download").disabled = names.length === 0;
}

function downloadFile(path) {
  const name = path.split("/").pop();
  const blob = new Blob([FS.readFile(path)], { type: "application/octet-stream" });
  const a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}
document.getElementById("download").addEventListener("click", () => {
  if (savesList.value) downloadFile(GAME_DIR + "/" + savesList.value);
});

document.getElementById("upload").addEventListener("change", async e => {
  const file = e.target.files[0];
  e.target.value = "";
  if (!file) return;
  filesStatus.textContent = await kelStorage.upload(file);
});

// ------------------------------------------------------------------ games

let gameRunning = false;
let running = null;  // the game being played, until it ends
const ended = document.getElementById("ended");
// A new game, or with a file of the game's folder the recording in it
// played back (web/replays.js).
function startGame(recording) {
  ended.hidden = true;
  Module.kelKeys.length = 0;
  Module.kelStop = false;
  gameRunning = true;
  document.body.dataset.game = recording ? "replaying" : "running";
  canvas.focus();
  running = Module.ccall(recording ? "kel_replay" : "kel_play", "number", ["string"], [recording || language],
    { async: true }).then(code => {
    gameRunning = false;
    kelReplays.sync();
    const stored = kelStorage.flush();
    // What the game says at its end (where the reign was saved, its place
    // in the hall of fame), and the saved game offered for download.
    document.getElementById("end-report").textContent = Module.UTF8ToString(Module._kel_end_notes()) +
      Module.UTF8ToString(Module._kel_end_report()) + (code ? "\n(" + say("exit-code") + " " + code + ")" : "");
    endSave = Module.UTF8ToString(Module._kel_end_saved_game());
    document.getElementById("end-download").hidden = !endSave;
    // A saved game the browser's storage did not take is said to be lost
    // with the page.
    const saved = endSave;
    stored.then(() => {
      if (saved && saved === endSave && !kelStorage.isStored(saved.split("/").pop()))
        document.getElementById("end-report").textContent += kelStorage.notStoredLine;
    });
    ended.hidden = false;
    document.body.dataset.game = "ended";
    document.getElementById("new-game").focus();
  });
}
document.getElementById("new-game").addEventListener("click", () => startGame());
// A recording played instead of the game in play, which is let go first.
window.kelPlayRecording = async path => {
  if (gameRunning) {
    Module.kelStop = true;
    if (Module.kelWake) Module.kelWake();
    await running;
  }
  startGame(path);
};
let endSave = "";
document.getElementById("end-download").addEventListener("click", () => { if (endSave) downloadFile(endSave); });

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
  if (gameRunning && Module._kel_set_edition) Module.ccall("kel_set_edition", null, ["string"], [language]);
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

// Scan codes of the keys that type no character, and with Shift, Ctrl, Alt.
const FUNCTION_KEYS = {};
for (let n = 1; n <= 10; n++) FUNCTION_KEYS["F" + n] = [58 + n, 83 + n, 93 + n, 103 + n];
FUNCTION_KEYS.F11 = [133, 135, 137, 139];
FUNCTION_KEYS.F12 = [134, 136, 138, 140];
const EDIT_KEYS = {
  ArrowUp: [72, 141, 152], ArrowDown: [80, 145, 160], ArrowLeft: [75, 115, 155], ArrowRight: [77, 116, 157],
  Home: [71, 119, 151], End: [79, 117, 159], PageUp: [73, 132, 153], PageDown: [81, 118, 161],
  Insert: [82, 146, 162], Delete: [83, 147, 163],
};

// The PC codes of a key press, or null for one the game never sees.
function pcCodes(e) {
  const k = e.key;
  if (k === "Escape") return [27];
  if (k === "Enter") return [13];
  if (k === "Backspace") return [8];
  if (k === "Tab") return e.shiftKey ? [0, 15] : [9];
  if (FUNCTION_KEYS[k]) {
    const f = FUNCTION_KEYS[k];
    return [0, e.ctrlKey ? f[2] : e.altKey ? f[3] : e.shiftKey ? f[1] : f[0]];
  }
  if (EDIT_KEYS[k]) return [0, EDIT_KEYS[k][e.ctrlKey ? 1 : e.altKey ? 2 : 0]];
  if (k.length >= 1 && [...k].length === 1 && !e.altKey && !e.metaKey) {
    if (e.ctrlKey) {
      const c = k.toLowerCase();
      return c >= "a" && c <= "z" ? [c.charCodeAt(0) - 96] : null;
    }
    const code = Module._kel_cp866_of(k.codePointAt(0));
    return code >= 32 ? [code] : null;
  }
  return null;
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

// The page around the game, and where it starts: the canvas the VGA
// renderer draws into, the keyboard and the on-screen keys turned into the
// PC's key codes, the download and upload of the player's saved games
// (kept in the browser's storage by storage.js), the edition switch, and a
// new game once one ends.
import createKelvoran from "./kelvoran.js";
import { game, withText } from "./game.js";
import { acceptKeys, pcCodes, pushKeys } from "./keys.js";
import { setUpLetters, setUpPhoneKeyboard } from "./keyboard.js";
import { setUpLayout } from "./layout.js";
import { registerWorker } from "./offline.js";
import { replays } from "./replays.js";
import { storage } from "./storage.js";
import { language, languages, loadTexts, markTexts, onLanguage, setLanguage, show, showLanguage, t } from "./texts.js";

const GAME_DIR = "/play";   // the game's current directory (storage.js)

const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const statusLine = document.getElementById("status");
const screenText = document.getElementById("screen-text");

// ------------------------------------------------------------ edition

// The switch: a button for each edition the page has texts of.
function layEditionSwitch() {
  const box = document.getElementById("edition");
  box.replaceChildren(...languages().map(code => {
    const b = document.createElement("button");
    b.type = "button";
    b.dataset.lang = code;
    b.lang = code;
    b.textContent = code.toUpperCase();
    return b;
  }));
  box.addEventListener("click", e => {
    const b = e.target.closest("button");
    if (!b || !setLanguage(b.dataset.lang)) return;
    // A game in play goes on in the other edition from its next screen.
    // Called directly: ccall, with the game paused at a key, would wait for
    // the game and take over the promise of its end (the game then hangs).
    if (gameRunning && game._kel_set_edition) withText(language(), p => game._kel_set_edition(p));
    canvas.focus();
  });
}
onLanguage(lang => {
  for (const b of document.querySelectorAll("#edition button")) b.setAttribute("aria-pressed", b.dataset.lang === lang);
  // The installed app's name in the edition's words (tools/catalogue page).
  document.querySelector("link[rel=manifest]").href = lang === "ru" ? "manifest.webmanifest"
    : "manifest." + lang + ".webmanifest";
});

// ----------------------------------------------------------------- screen

let firstFrame = true;
game.kelDraw = (pointer, x, y, w, h) => {
  const pixels = new Uint8ClampedArray(game.HEAPU8.buffer, pointer, 720 * 400 * 4);
  context.putImageData(new ImageData(pixels, 720, 400), 0, 0, x, y, w, h);
  if (firstFrame) {
    firstFrame = false;
    performance.mark("kelvoran-first-frame");
    document.body.dataset.drawn = "yes";
  }
};
game.kelScreenText = text => { screenText.textContent = text; };

// ------------------------------------------------------------------- keys

document.addEventListener("keydown", e => {
  if (e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement) return;
  if (!game._kel_cp866_of) return;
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

// ------------------------------------------------------------ saved games

const savesList = document.getElementById("saves");
const filesStatus = document.getElementById("files-status");
storage.onChange = listSaves;
function listSaves() {
  const names = game.FS.readdir(GAME_DIR).filter(n => n.toLowerCase().endsWith(".sav")).sort();
  const chosen = savesList.value;
  savesList.replaceChildren(...names.map(n => new Option(n, n, false, n === chosen)));
  document.getElementById("download").disabled = names.length === 0;
}

function downloadFile(path) {
  const name = path.split("/").pop();
  const blob = new Blob([game.FS.readFile(path)], { type: "application/octet-stream" });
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
  show(filesStatus, ...await storage.upload(file));
});

// ------------------------------------------------------------------ games

let gameRunning = false;
let running = null;  // the game being played, until it ends
let endSave = "";
const ended = document.getElementById("ended");
// A new game, or with a file of the game's folder the recording in it
// played back (web/replays.js).
function startGame(recording) {
  ended.hidden = true;
  game.kelStop = false;
  gameRunning = true;
  acceptKeys(true);
  document.body.dataset.game = recording ? "replaying" : "running";
  canvas.focus();
  running = game.ccall(recording ? "kel_replay" : "kel_play", "number", ["string"], [recording || language()],
    { async: true }).then(code => {
    gameRunning = false;
    acceptKeys(false);
    replays.sync();
    const stored = storage.flush();
    // What the game says at its end (where the reign was saved, its place
    // in the hall of fame), and the saved game offered for download.
    document.getElementById("end-report").textContent = game.UTF8ToString(game._kel_end_notes()) +
      game.UTF8ToString(game._kel_end_report()) + (code ? "\n(" + t("код выхода") + " " + code + ")" : "");
    endSave = game.UTF8ToString(game._kel_end_saved_game());
    document.getElementById("end-download").hidden = !endSave;
    // A saved game the browser's storage did not take is said to be lost
    // with the page.
    const saved = endSave;
    stored.then(() => {
      if (saved && saved === endSave && !storage.isStored(saved.split("/").pop()))
        document.getElementById("end-report").textContent += storage.notStoredLine();
    });
    ended.hidden = false;
    document.body.dataset.game = "ended";
    document.getElementById("new-game").focus();
  });
}
document.getElementById("new-game").addEventListener("click", () => startGame());
// A recording played instead of the game in play, which is let go first.
replays.onPlay = async path => {
  if (gameRunning) {
    game.kelStop = true;
    if (game.kelWake) game.kelWake();
    await running;
  }
  startGame(path);
};
document.getElementById("end-download").addEventListener("click", () => { if (endSave) downloadFile(endSave); });

// ------------------------------------------------------------------ start

game.preRun = [storage.mount];
game.onRuntimeInitialized = () => {
  show(statusLine, "");
  storage.fill();
  replays.start();
  startGame();
};

await loadTexts();
markTexts();
layEditionSwitch();
setUpLayout();
setUpLetters(document.body.classList.contains("side"));
setUpPhoneKeyboard();
showLanguage();
registerWorker();
createKelvoran(game);

// The page around the game, and where it starts: the canvas the VGA
// renderer draws into, the keyboard and the on-screen keys turned into the
// PC's key codes, the download and upload of the player's saved games
// (kept in the browser's storage by storage.js), the edition switch, and a
// new game once one ends.
import createKelvoran from "./kelvoran.js";
import { game, withText } from "./game.js";
import { acceptKeys, pcCodes, pushKeys, typed } from "./keys.js";
import { setUpLetters, setUpPhoneKeyboard } from "./keyboard.js";
import { setUpLayout } from "./layout.js";
import { editionData, editionOfRecording } from "./editions.js";
import { earlierVersion, earlierWorkingVersion, siteRoot, startedHere } from "./offline.js";
import { replays } from "./replays.js";
import { storage, storedOwnFiles } from "./storage.js";
import { worldHall } from "./world_hall.js";
import { language, languages, markTexts, onLanguage, setLanguage, show, showLanguage, t } from "./texts.js";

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
  box.addEventListener("click", async e => {
    const b = e.target.closest("button");
    if (!b || b.dataset.lang === language()) return;
    const lang = b.dataset.lang;
    canvas.focus();
    try {
      await editionData(lang);
    } catch (error) {
      console.warn("kelvoran: no data of the edition " + lang, error);
      show(statusLine, "Данные этой версии игры не загрузились (нет сети?): игра идёт дальше как шла.");
      return;
    }
    if (!setLanguage(lang)) return;
    if (statusLine.dataset.t === "Данные этой версии игры не загрузились (нет сети?): игра идёт дальше как шла.")
      show(statusLine, "");
    // A game in play goes on in the other edition from its next screen.
    // Called directly: ccall, with the game paused at a key, would wait for
    // the game and take over the promise of its end (the game then hangs).
    if (gameRunning && game._kel_set_edition) withText(language(), p => game._kel_set_edition(p));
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
    startedHere();
  }
};
game.kelScreenText = text => { screenText.textContent = text; };
// A playback's state (paused or playing, the speed, the season, the keys),
// under the screen while it plays.
const playbackStatus = document.getElementById("playback-status");
game.kelStatus = text => {
  playbackStatus.textContent = text;
  playbackStatus.hidden = !text;
};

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
let keysTyped = false;  // whether the player has typed a key in the game in play
typed.onKey = () => { keysTyped = true; };
let running = null;  // the game being played, until it ends
let endSave = "";
const ended = document.getElementById("ended");
// The game's end notes in the player's terms: the game's folder is the
// browser's memory, so a line naming a file there is said as the page
// keeps it (a saved game under its name in this browser, with the download
// below).
function endNotes(notes, saved) {
  const lines = notes.split("\n").filter(line => line && !line.includes(GAME_DIR + "/"));
  if (saved) {
    const name = saved.split("/").pop().replace(/\.sav$/i, "");
    lines.unshift(t("Игра сохранена в этом браузере под именем «{0}»: её можно загрузить в следующей игре или скачать.", name));
  }
  return lines.map(line => line + "\n").join("");
}

// A new game, or with a file of the game's folder the recording in it
// played back (web/replays.js).
function startGame(recording) {
  ended.hidden = true;
  game.kelStop = false;
  gameRunning = true;
  keysTyped = false;
  acceptKeys(true);
  document.body.dataset.game = recording ? "replaying" : "running";
  canvas.focus();
  running = game.ccall(recording ? "kel_replay" : "kel_play", "number", ["string"], [recording || language()],
    { async: true }).then(code => {
    gameRunning = false;
    game.kelStatus("");
    acceptKeys(false);
    replays.sync();
    const stored = storage.flush();
    // What the game says at its end (where the reign was saved, its place
    // in the hall of fame), and the saved game offered for download.
    endSave = game.UTF8ToString(game._kel_end_saved_game());
    document.getElementById("end-report").textContent = endNotes(game.UTF8ToString(game._kel_end_notes()), endSave) +
      game.UTF8ToString(game._kel_end_report()) + (code ? "\n(" + t("код выхода") + " " + code + ")" : "");
    document.getElementById("end-download").hidden = !endSave;
    // A saved game the browser's storage did not take is said to be lost
    // with the page.
    const saved = endSave;
    stored.then(() => {
      if (saved && saved === endSave && !storage.isStored(saved.split("/").pop()))
        document.getElementById("end-report").textContent += storage.notStoredLine();
    });
    // A reign that entered the hall of fame may go to the world's.
    if (recording) worldHall.hide();
    else worldHall.ended(game.UTF8ToString(game._kel_end_recording()), game._kel_end_fame_place());
    ended.hidden = false;
    document.body.dataset.game = "ended";
    document.getElementById("new-game").focus();
  }, cannotStart);
}
document.getElementById("new-game").addEventListener("click", () => startGame());
// A recording played instead of the game in play, which is let go first:
// a reign the player has begun is ended only when the player says so.
const askEnd = document.getElementById("ask-end");
function endReignFirst() {
  if (!gameRunning || document.body.dataset.game !== "running" || !keysTyped) return Promise.resolve(true);
  return new Promise(resolve => {
    askEnd.returnValue = "";
    askEnd.addEventListener("close", () => {
      resolve(askEnd.returnValue === "end");
      if (gameRunning) canvas.focus();
    }, { once: true });
    askEnd.showModal();
  });
}
replays.onPlay = async path => {
  if (!await endReignFirst()) return false;
  try {
    await editionData(editionOfRecording(game.FS.readFile(path)));
  } catch (error) {
    show(statusLine, "Данные этой версии игры не загрузились (нет сети?): игра идёт дальше как шла.");
    return false;
  }
  if (gameRunning) {
    game.kelStop = true;
    if (game.kelWake) game.kelWake();
    await running;
  }
  startGame(path);
  return true;
};
document.getElementById("end-download").addEventListener("click", () => { if (endSave) downloadFile(endSave); });

// ------------------------------------------------------------------ start

// The edition's data before the game starts; without them (offline, the
// edition never played here) the Russian edition, which is packed with
// the game.
function fetchEdition() {
  game.addRunDependency("kelvoran-edition");
  editionData(language()).catch(error => {
    console.warn("kelvoran: no data of the edition " + language(), error);
    setLanguage("ru", false);
  }).then(() => game.removeRunDependency("kelvoran-edition"));
}

// A game that cannot start says so, offers the version that last started
// here (kept by the service worker) and the player's saved games.
let failedOnce = false;
async function cannotStart(error) {
  if (failedOnce) return;
  failedOnce = true;
  console.error("kelvoran: the game cannot start", error);
  gameRunning = false;
  acceptKeys(false);
  document.body.dataset.game = "failed";
  show(statusLine, "");
  const panel = document.getElementById("failed");
  show(document.getElementById("failed-why"), "Игра не запускается: {0}", String(error && error.message || error));
  panel.hidden = false;
  const earlier = await earlierWorkingVersion();
  const button = document.getElementById("failed-earlier");
  button.hidden = !earlier;
  if (earlier) button.onclick = () => { location.href = siteRoot + "v/" + earlier + "/"; };
  const list = document.getElementById("failed-saves");
  const files = await storedOwnFiles();
  list.replaceChildren(...[...files.keys()].sort().map(name => {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([files.get(name)], { type: "application/octet-stream" }));
    a.download = name;
    a.textContent = name;
    return a;
  }));
  document.getElementById("failed-saves-line").hidden = files.size === 0;
}
document.getElementById("failed-again").addEventListener("click", () => location.reload());
game.onAbort = what => cannotStart(what);

game.preRun = [storage.mount, fetchEdition];
game.onRuntimeInitialized = () => {
  show(statusLine, earlierVersion ? "Это прошлая версия игры: новая не запустилась." : "");
  storage.fill();
  replays.start();
  // A link to a world entry (?replay=ID) plays it back first, with its
  // edition's data.
  worldHall.replayFromLink(statusLine).then(async path => {
    if (path) await editionData(editionOfRecording(game.FS.readFile(path))).catch(() => { path = ""; });
    startGame(path || undefined);
  });
};

markTexts();
layEditionSwitch();
setUpLayout();
setUpLetters(document.body.classList.contains("side"));
setUpPhoneKeyboard();
showLanguage();
createKelvoran(game).catch(cannotStart);

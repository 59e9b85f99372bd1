#!/usr/bin/env node
// The browser version in a real headless Chromium (the distribution's),
// driven by playwright-core: the site served from this machine, keys typed
// as a player does, the canvas read back pixel by pixel against the game's
// own VGA font and colours, the storage kept across a reload; the screen's
// size from a phone to a large desktop, typing on a phone, the installed
// app offline and its update, and axe-core's accessibility checks.
//
//   node web_test.js --site build-web/site --font build-web/wasm/generated/vga_font.cpp [SCENARIO...]
//   node web_test.js --list
//   node web_test.js ... --screenshot docs/browser.png   (the winter menu)
//   node web_test.js ... --phone-screenshot docs/browser-phone.png phone_names_into_the_hall_of_fame
//                                        (a phone held upright, a Cyrillic name in the hall of fame)
//   node web_test.js ... --out DIR      (the screenshots of each size: DIR/screen-NAME.png,
//                                        by default in the system's temporary folder)
//   node web_test.js ... --figures [--hall build/kelvoran-hall]
//                                        (web_* figures, "name: value unit"; the first visit
//                                        through the project's own server when it is given)
//
// Exit status: 0 passed, 1 failed, 77 skipped (no Chromium).
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");

const SKIP = 77;
const TIMEOUT = 15000;
const CHROMIUM = process.env.KELVORAN_CHROMIUM || "/usr/bin/chromium";
const VGA = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
const [BLACK, BLUE, GREEN, LIGHT_GREY, DARK_GREY] = [VGA[0], VGA[1], VGA[2], VGA[7], VGA[8]];

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}

function parseArgs() {
  const args = { scenarios: [] };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (["--site", "--font", "--screenshot", "--phone-screenshot", "--out", "--hall"].includes(a))
      args[a.slice(2).replace("-s", "S")] = path.resolve(argv[++i]);
    else if (a === "--list") args.list = true;
    else if (a === "--figures") args.figures = true;
    else args.scenarios.push(a);
  }
  return args;
}

// The 256 glyphs of the generated font source: 16 rows of 8 bits.
function loadFont(file) {
  const glyphs = [];
  for (const line of fs.readFileSync(file, "utf8").split("\n")) {
    const m = /^\s*\{\{([0-9A-Fx, ]+)\}\},\s*\/\/ ([0-9A-F]{2})h/.exec(line);
    if (m) glyphs[parseInt(m[2], 16)] = m[1].split(",").map(v => parseInt(v, 16));
  }
  check(glyphs.filter(Boolean).length === 256, "the font source has " + glyphs.length + " glyphs");
  return glyphs;
}

// The site, served on a port of the loopback that the system picks. The
// server counts the requests it answers, and serves a file's `replaced`
// contents instead of the site's (a new version of the site).
function serve(site) {
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
    ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
    ".webmanifest": "application/manifest+json" };
  const server = http.createServer((req, res) => {
    server.requests++;
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(site, name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    server.log.push(name);
    let body = server.replaced[name] || fs.readFileSync(file);
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-store" };
    // Compressed as a web server does, when the browser takes it.
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "") && path.extname(file) !== ".png") {
      body = zlib.gzipSync(body, { level: 9 });
      headers["Content-Encoding"] = "gzip";
    }
    res.writeHead(200, headers);
    res.end(body);
  });
  server.requests = 0;
  server.replaced = {};
  server.log = [];
  // The bytes sent, headers and all, as on the wire.
  server.sockets = new Set();
  server.on("connection", socket => server.sockets.add(socket));
  server.bytesSent = () => [...server.sockets].reduce((sum, s) => sum + s.bytesWritten, 0);
  return new Promise(resolve => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// A player at the page: keys, the screen's text and its pixels.
class Player {
  constructor(page, font, origin) {
    this.page = page;
    this.font = font;
    this.origin = origin;
    this.foreign = [];
    this.errors = [];
    page.on("request", r => {
      if (!r.url().startsWith(origin) && !r.url().startsWith("data:")) this.foreign.push(r.url());
    });
    page.on("pageerror", e => this.errors.push(e.message));
  }

  async open() {
    await this.page.goto(this.origin + "/");
    await this.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
  }

  async text() {
    return this.page.evaluate(() => document.getElementById("screen-text").textContent);
  }

  async waitFor(text) {
    try {
      await this.page.waitForFunction(t => document.getElementById("screen-text").textContent.includes(t), text,
        { timeout: TIMEOUT });
    } catch (e) {
      throw new Failure(JSON.stringify(text) + " never appeared; the screen shows:\n" + await this.text());
    }
  }

  async row(n) {
    return (await this.text()).split("\n")[n - 1] || "";
  }

  // Latin keys as the keyboard types them; Cyrillic letters as the key
  // events of a Russian layout (the driver's keyboard is a US one).
  async keys(...names) {
    for (const n of names) {
      await this.page.keyboard.press(n);
      await this.page.waitForTimeout(60);
    }
  }

  async type(text) {
    for (const ch of text) {
      if (ch.charCodeAt(0) < 128) {
        await this.page.keyboard.press(ch);
      } else {
        await this.page.evaluate(k => document.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true,
          cancelable: true })), ch);
      }
      await this.page.waitForTimeout(60);
    }
  }

  // The canvas's own pixels (720x400, one per VGA pixel) of a cell.
  async cell(col, row) {
    const px = await this.page.evaluate(([c, r]) => {
      const ctx = document.getElementById("screen").getContext("2d");
      return Array.from(ctx.getImageData((c - 1) * 9, (r - 1) * 16, 9, 16).data);
    }, [col, row]);
    const out = [];
    for (let i = 0; i < px.length; i += 4) {
      check(px[i + 3] === 255, "a pixel is not opaque");
      out.push(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
    }
    return out;  // 16 rows of 9
  }

  // The cell shows the glyph of the CP866 code in exactly these colours.
  async checkCell(col, row, code, fg, bg) {
    const px = await this.cell(col, row);
    const glyph = this.font[code];
    const ninth = code >= 0xc0 && code <= 0xdf;
    for (let y = 0; y < 16; y++) {
      for (let x = 0; x < 9; x++) {
        const on = x < 8 ? glyph[y] >> (7 - x) & 1 : ninth && glyph[y] & 1;
        const want = on ? fg : bg;
        check(px[y * 9 + x] === want, `cell ${col},${row} pixel ${x},${y} is ${hex(px[y * 9 + x])}, not ${hex(want)}`);
      }
    }
  }

  async checkText(col, row, text, fg, bg) {
    const codes = cp866(text);
    for (let i = 0; i < codes.length; i++) await this.checkCell(col + i, row, codes[i], fg, bg);
  }

  clean() {
    check(this.foreign.length === 0, "the site fetched other files: " + this.foreign.join(", "));
    check(this.errors.length === 0, "the page had errors: " + this.errors.join("; "));
  }
}

function hex(v) {
  return "#" + v.toString(16).padStart(6, "0");
}

// Code page 866 bytes of a text (the Russian letters, ASCII and the few
// signs the game's screens here use).
function cp866(text) {
  const out = [];
  for (const ch of text) {
    const u = ch.codePointAt(0);
    if (u < 128) out.push(u);
    else if (u >= 0x410 && u <= 0x43f) out.push(u - 0x410 + 0x80);
    else if (u >= 0x440 && u <= 0x44f) out.push(u - 0x440 + 0xe0);
    else if (u === 0x401) out.push(0xf0);
    else if (u === 0x451) out.push(0xf1);
    else throw new Failure("no code page 866 byte for " + ch);
  }
  return out;
}

async function toWinterMenu(p) {
  await p.keys("Space");
  await p.waitFor("ранее сохраненную игру?");
  await p.keys("0");
  await p.waitFor("ESC - Выход из игры");
}

// Saves from the winter menu; waits for the game's end and the storage's
// answer, "saved" or "failed".
async function saveAs(p, name, storage = "saved") {
  await p.keys("Escape");
  await p.waitFor("Стопудово хочешь выйти?");
  await p.keys("1");
  await p.waitFor("для сохранения игры:");
  await p.type(name);
  await p.keys("Enter");
  await p.page.waitForFunction(s => document.body.dataset.game === "ended" && document.body.dataset.storage === s,
    storage, { timeout: TIMEOUT });
}

// A saved game of a new game's first winter with these people.
function saveBytes(people) {
  const values = [1, 1, 0, 0, 0, 0, 0, 0, 0, people, 30, 30, 0, 0, 0, 35, 60, 200, 50, 0, 0];
  return Buffer.from(values.map(v => v + "\r\n").join(""), "latin1");
}

// Uploads a file as the player does; the page's message on it, once the
// storage has taken it (or failed to).
async function upload(p, name, buffer) {
  if (!await p.page.isVisible("#upload")) await p.page.click("#files summary");
  await p.page.evaluate(() => { document.getElementById("files-status").textContent = ""; });
  await p.page.setInputFiles("#upload", { name, mimeType: "application/octet-stream", buffer });
  await p.page.waitForFunction(() => document.getElementById("files-status").textContent !== "", null,
    { timeout: TIMEOUT });
  await p.page.waitForFunction(() => document.body.dataset.storage !== "saving", null, { timeout: TIMEOUT });
  return p.page.textContent("#files-status");
}

async function saveNames(p) {
  return p.page.$$eval("#saves option", o => o.map(x => x.value));
}

async function loadSave(p, name) {
  await p.keys("Space");
  await p.waitFor("ранее сохраненную игру?");
  await p.keys("1");
  await p.waitFor("сохраненной игры:");
  await p.type(name);
  await p.keys("Enter");
  await p.waitFor("ESC - Выход из игры");
}

// From the winter menu: quit, no save name, the hall of fame's name field
// (its spinner turning).
async function toHallOfFameField(p) {
  await p.keys("Escape");
  await p.waitFor("Стопудово хочешь выйти?");
  await p.keys("1");
  await p.waitFor("для сохранения игры:");
  await p.keys("Enter");
  await p.page.waitForFunction(() => "/-\\|".includes(
    (document.getElementById("screen-text").textContent.split("\n")[10] || "")[26] || " "), null, { timeout: TIMEOUT });
}

// The name typed, the list shown, the game's end and its files stored.
async function enterHallOfFame(p, name) {
  await p.type(name);
  await p.keys("Enter");
  await p.waitFor("=Лучшие правители=");
  const list = await p.text();
  await p.keys("Space");
  await p.page.waitForFunction(() => document.body.dataset.game === "ended" && document.body.dataset.storage === "saved",
    null, { timeout: TIMEOUT });
  return list;
}

// The saved games the storage holds, as a new tab of the site finds them.
async function storedSaveNames(ctx, tab) {
  const [c] = await ctx.tabs(1, [tab]);
  await c.open();
  return saveNames(c);
}

// The hall of fame the storage holds, as a new tab of the site finds it:
// [name, people] from the top.
async function storedScores(ctx, tabs) {
  const [c] = await ctx.tabs(1, tabs);
  await c.open();
  const lines = await c.page.evaluate(async () => new TextDecoder("ibm866").decode((await import("/game.js")).game.FS.readFile("/play/scores")).split("\r\n"));
  const out = [];
  for (let i = 0; i + 2 < lines.length; i += 3) out.push([lines[i], Number(lines[i + 2])]);
  return out;
}


// A PNG's pixels as 0xRRGGBB (8-bit RGB or RGBA, not interlaced): the
// screenshots and the app's icons read back.
function readPng(data) {
  check(data.readUInt32BE(0) === 0x89504e47, "not a PNG");
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at), kind = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      check(body[8] === 8 && (body[9] === 2 || body[9] === 6) && body[12] === 0, "a PNG of another kind");
      channels = body[9] === 2 ? 3 : 4;
    }
    if (kind === "IDAT") idat.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = line[i] + predicted & 255;
    }
    const row = [];
    for (let x = 0; x < width; x++) row.push(line[x * channels] << 16 | line[x * channels + 1] << 8 | line[x * channels + 2]);
    rows.push(row);
    previous = line;
  }
  return { width, height, rows };
}

// Where the screen stands on the page, and the largest size with its
// proportion that fits in the viewport beside the page's title and controls:
// beside the keys' column on a touch screen held sideways, else below the
// title and (without touch) above the row of the page's controls.
async function screenFit(page) {
  const m = await page.evaluate(() => {
    const box = id => {
      const e = document.getElementById(id), r = e.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height, bottom: r.bottom, right: r.right,
        shown: getComputedStyle(e).display !== "none" && r.width > 0 };
    };
    const keys = [...document.querySelectorAll("#main-keys button")].map(b => b.getBoundingClientRect().bottom);
    const body = document.body.classList;
    return { vw: document.documentElement.clientWidth, vh: window.innerHeight, ratio: window.devicePixelRatio,
      screen: box("screen"), top: box("top"), bar: box("bar"), panel: box("panel"), keys: box("touch-keys"),
      keysBottom: Math.max(0, ...keys), side: body.contains("side"), touch: body.contains("touch"),
      crt: body.contains("crt"), kind: document.getElementById("screen").dataset.fit };
  });
  const shownHeight = m.crt ? 540 : 400;
  const room = m.side ? { w: m.vw - m.panel.w, h: m.vh }
    : { w: m.vw, h: m.vh - m.top.h - (m.touch ? 0 : m.bar.h) };
  m.best = Math.min(room.w, room.h * 720 / shownHeight);
  m.fill = m.screen.w / m.best;
  m.shownHeight = shownHeight;
  return m;
}

// The screen's cells all drawn alike: in a screenshot of the title (device
// pixels), the run of light shade cells of its fourth row repeats exactly
// every cell's width, which it cannot when a column of pixels is doubled in
// one cell and not in the next.
async function checkEvenCells(page, m, name) {
  const shot = readPng(await page.locator("#screen").screenshot({ animations: "disabled" }));
  const cellWidth = m.screen.w * m.ratio / 80, cellHeight = m.screen.h * m.ratio / 25;
  check(Math.abs(cellWidth - Math.round(cellWidth)) < 0.01 && Math.abs(cellHeight - Math.round(cellHeight)) < 0.01,
    `${name}: a cell is ${cellWidth}x${cellHeight} device pixels`);
  const cw = Math.round(cellWidth), ch = Math.round(cellHeight);
  let differing = 0;
  for (let y = 3 * ch + 1; y < 4 * ch - 1; y++)
    for (let x = Math.round(14.5 * cw); x < Math.round(19.5 * cw); x++)
      if (shot.rows[y][x] !== shot.rows[y][x + cw]) differing++;
  check(differing === 0, `${name}: ${differing} pixels of the shaded cells differ from the next cell's`);
}

// Cyrillic scores that a new game's 20 people enter at place 9, written
// into the player's folder of the page's game.
async function writeEasyScores(page) {
  const lines = [];
  [300, 250, 200, 150, 120, 100, 80, 60, 10, 5].forEach((people, i) =>
    lines.push("Правитель " + (i + 1), people > 55 ? "(Поселок    )" : "(Деревня    )", String(people)));
  const bytes = cp866(lines.join("\r\n") + "\r\n");
  await page.evaluate(async b => (await import("/game.js")).game.FS.writeFile("/play/scores", Uint8Array.from(b)), bytes);
}

async function scoresFile(page) {
  const bytes = await page.evaluate(async () => Array.from((await import("/game.js")).game.FS.readFile("/play/scores")));
  return new TextDecoder("ibm866").decode(Uint8Array.from(bytes)).split("\r\n");
}

// From the title to the hall of fame's name field, with the on-screen keys:
// a new game, quit at once and not saved.
async function tapToHallOfFame(p) {
  await p.page.tap("#touch-keys button.wide");
  await p.waitFor("ранее сохраненную игру?");
  await p.page.tap("#touch-keys button[data-keys='48']");
  await p.waitFor("ESC - Выход из игры");
  await p.page.tap("#touch-keys button[data-keys='27']");
  await p.waitFor("Стопудово хочешь выйти?");
  await p.page.tap("#touch-keys button[data-keys='49']");
  await p.waitFor("для сохранения игры:");
  await p.page.tap("#touch-keys button[data-keys='13']");
  await p.page.waitForFunction(() => "/-\\|".includes(document.getElementById("screen-text").textContent
    .split("\n")[10][26]), null, { timeout: TIMEOUT });
}

// The version of the built site's worker.
function siteVersion(ctx) {
  const m = /const VERSION = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(ctx.args.site, "sw.js"), "utf8"));
  return m && m[1];
}

// The next site served: the files given (name -> contents) in place of the
// built ones, and a worker of that version listing their digests.
function nextSite(ctx, version, files) {
  let worker = fs.readFileSync(path.join(ctx.args.site, "sw.js"), "utf8").replace(siteVersion(ctx), version);
  ctx.server.replaced = {};
  for (const [name, contents] of Object.entries(files)) {
    const bytes = Buffer.from(contents);
    const before = crypto.createHash("sha256").update(fs.readFileSync(path.join(ctx.args.site, name))).digest("hex");
    worker = worker.split(before).join(crypto.createHash("sha256").update(bytes).digest("hex"));
    ctx.server.replaced[name] = bytes;
  }
  ctx.server.replaced["sw.js"] = Buffer.from(worker);
}

async function waitForCaches(p, wanted) {
  const keys = () => p.page.evaluate(async () => (await caches.keys()).sort());
  for (let waited = 0; waited < TIMEOUT; waited += 100) {
    if (JSON.stringify(await keys()) === JSON.stringify([...wanted].sort())) return;
    await p.page.waitForTimeout(100);
  }
  throw new Failure("the caches are " + JSON.stringify(await keys()) + ", not " + JSON.stringify(wanted.sort()));
}

const SIZES = [
  { name: "phone-portrait", width: 390, height: 844, ratio: 3, touch: true },
  { name: "phone-landscape", width: 844, height: 390, ratio: 3, touch: true },
  { name: "tablet", width: 820, height: 1180, ratio: 2, touch: true },
  { name: "desktop", width: 1280, height: 800, ratio: 1, touch: false },
  { name: "desktop-large", width: 1920, height: 1080, ratio: 1, touch: false },
  { name: "desktop-crt", width: 1280, height: 800, ratio: 1, touch: false, crt: true },
];

const SCENARIOS = {
  // The page's keys are the game's one PC keyboard table (exported by the
  // game, whose own test states the PC's codes): every named key with each
  // modifier, Ctrl and Alt with letters (a Russian one too) and a digit,
  // reach the game as the table gives them; Meta keys and AltGr's
  // characters never come as Ctrl or Alt codes.
  async keys_give_the_pc_table(ctx) {
    const p = await ctx.player();
    await p.open();
    await p.keys("Space");
    await p.waitFor("ранее сохраненную игру?");
    const wrong = await p.page.evaluate(async () => {
      const { game } = await import("/game.js");
      const named = ["Escape", "Enter", "Backspace", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End",
        "PageUp", "PageDown", "Insert", "Delete"];
      for (let n = 1; n <= 12; n++) named.push("F" + n);
      const events = [];
      for (const key of named)
        for (const [mods, init] of [[0, {}], [1, { shiftKey: true }], [2, { ctrlKey: true }], [4, { altKey: true }]])
          events.push([key, mods, init]);
      for (const key of ["q", "Q", "z", "1", "й", "["])
        for (const [mods, init] of [[2, { ctrlKey: true }], [4, { altKey: true }], [5, { altKey: true, shiftKey: true }]])
          events.push([key, mods, init]);
      // The game's own table, asked directly (a name in the game's memory).
      const table = (name, mods) => {
        const bytes = new TextEncoder().encode(name + "\0");
        const text = game._malloc(bytes.length);
        game.HEAPU8.set(bytes, text);
        const packed = game._kel_pc_key(text, mods);
        game._free(text);
        return packed;
      };
      const keys = game.kelKeys;
      const got = [];
      keys.push = (...codes) => { got.push(codes); return keys.length; };
      const out = [];
      const press = (key, init) => {
        got.length = 0;
        document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }));
        return JSON.stringify(got.flat());
      };
      try {
        for (const [key, mods, init] of events) {
          const packed = table(key, mods);
          const want = JSON.stringify(packed < 0 ? [] : packed >= 256 ? [0, packed - 256] : [packed]);
          const codes = press(key, init);
          if (codes !== want) out.push(`${key} (modifiers ${mods}) gave ${codes}, the table ${want}`);
        }
        // Meta with a key is the system's; AltGr types a character.
        if (press("q", { metaKey: true }) !== "[]") out.push("Meta+q reached the game");
        const altGr = press("@", { ctrlKey: true, altKey: true, modifierAltGraph: true });
        if (altGr !== "[64]") out.push("AltGr+q (@) gave " + altGr);
      } finally {
        delete keys.push;
      }
      return out;
    });
    check(wrong.length === 0, "the page's keys disagree with the table:\n" + wrong.join("\n"));
    p.clean();
  },

  async english_edition_follows_the_browser_and_its_switch(ctx) {
    const p = await ctx.player({ locale: "en-GB" });
    await p.open();
    const page = async () => p.page.evaluate(() => [document.documentElement.lang,
      document.querySelector("#files summary").textContent, document.getElementById("new-game").textContent]);
    check(JSON.stringify(await page()) === JSON.stringify(["en", "Saved games", "New game"]),
      "the page of an English browser reads " + JSON.stringify(await page()));
    // The touch screen's letters are the English edition's.
    const letters = async () => p.page.evaluate(() => [document.getElementById("letters-toggle").textContent,
      document.querySelector("#letters button[data-letter]").dataset.letter]);
    check(JSON.stringify(await letters()) === JSON.stringify(["ABC", "q"]), "the letters are " + JSON.stringify(await letters()));
    await p.keys("Space");
    await p.waitFor("previously saved game?");
    await p.checkText(48, 10, "Want to load a", DARK_GREY, LIGHT_GREY);
    await p.keys("0");
    await p.waitFor("ESC - Quit the game");
    await p.keys("F1");
    await p.waitFor("1 - Intelligence");
    await p.keys("1");
    await p.waitFor("Our crowd:");
    for (const t of ["Pop. - 20", "Land - 30ha", "Weed - 30t", "Cash - 0 bottles"])
      check((await p.text()).includes(t), "the report lacks " + t + ":\n" + await p.text());
    check(!/[\u0400-\u04ff]/.test(await p.text()), "a Cyrillic letter on the English screen:\n" + await p.text());
    // A first hall of fame is the English edition's.
    const first = await p.page.evaluate(async () => new TextDecoder("ibm866").decode((await import("/game.js")).game.FS.readFile("/play/scores")).split("\r\n")[0]);
    const shipped = new TextDecoder("ibm866").decode(fs.readFileSync(path.join(__dirname, "..", "..", "data", "en", "scores")))
      .split("\r\n")[0];
    check(first === shipped, "the first hall of fame begins with " + JSON.stringify(first));
    // The switch: the page at once, the game from its next screen on.
    await p.page.click('#edition button[data-lang="ru"]');
    check(JSON.stringify(await page()) === JSON.stringify(["ru", "Сохранённые игры", "Новая игра"]),
      "the page after the switch reads " + JSON.stringify(await page()));
    check(JSON.stringify(await letters()) === JSON.stringify(["АБВ", "й"]), "the letters are " + JSON.stringify(await letters()));
    await p.keys("Space");
    await p.waitFor("1 - Разведданные");
    // Remembered: the English browser's page opens in Russian again.
    await p.open();
    check((await page())[0] === "ru", "the switch was not remembered");
    await p.keys("Space");
    await p.waitFor("ранее сохраненную игру?");
    p.clean();
  },

  // A reign is recorded into the browser's storage, the recording is there
  // after a reload, downloads, and plays back (chosen from the list or
  // uploaded) to the same hall of fame, writing nothing.
  async recorded_reign_survives_a_reload_and_plays_back(ctx) {
    const p = await ctx.player();
    await p.open();
    await writeEasyScores(p.page);
    await toWinterMenu(p);
    await toHallOfFameField(p);
    const list = await enterHallOfFame(p, "Запись");
    const recordings = () => p.page.$$eval("#replays option", o => o.map(x => x.value));
    await p.page.waitForFunction(() => document.querySelectorAll("#replays option").length === 1, null,
      { timeout: TIMEOUT });
    const [name] = await recordings();
    check(/^\d{8}-\d{6}-\d\d\.rec$/.test(name), "the recording is named " + name);

    await p.open();
    await p.page.waitForFunction(n => [...document.querySelectorAll("#replays option")].some(o => o.value === n),
      name, { timeout: TIMEOUT });
    await p.page.click("#recordings summary");
    await p.page.selectOption("#replays", name);
    const [download] = await Promise.all([p.page.waitForEvent("download"), p.page.click("#replay-download")]);
    check(download.suggestedFilename() === name, "the download is named " + download.suggestedFilename());
    const file = fs.readFileSync(await download.path());
    check(/^kelvoran recording \d+\nedition ru\nseed /.test(file.toString("latin1")),
      "the download is no recording: " + JSON.stringify(file.toString("latin1").slice(0, 60)));
    const scores = await scoresFile(p.page);

    // Every screen the page is given, kept as it comes: the playback goes
    // on past the hall of fame at the pace it was played, faster than a
    // loaded machine may look at it.
    const noteScreens = () => p.page.evaluate(() => {
      window.shownScreens = [];
      new MutationObserver(records => {
        for (const r of records) for (const n of r.addedNodes) window.shownScreens.push(n.textContent);
      }).observe(document.getElementById("screen-text"), { childList: true });
      // And the playback's state under the screen, each line it shows.
      window.shownStatus = [];
      const status = document.getElementById("playback-status");
      new MutationObserver(() => window.shownStatus.push(status.hidden ? "" : status.textContent))
        .observe(status, { childList: true, attributes: true });
    });
    const playedBack = async () => {
      await p.waitFor("=Лучшие правители=");
      await p.page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT });
      const halls = await p.page.evaluate(() => window.shownScreens.filter(s => s.includes("=Лучшие правители=")));
      check(halls.includes(list), "the playback's hall of fame differs:\n" + (halls[halls.length - 1] || "(none shown)"));
      const report = await p.page.textContent("#end-report");
      check(/^quit, year 1, 20 people, hall of fame: place \d+/.test(report), "the playback ends with " + report);
      check(JSON.stringify(await scoresFile(p.page)) === JSON.stringify(scores), "the playback wrote the hall of fame");
      const states = await p.page.evaluate(() => window.shownStatus);
      check(states.includes("Запись: идёт x1, год 1, зима. Пробел-пауза S-сезон F-быстрее Q-выход"),
        "the playback's state is not shown under the screen: " + JSON.stringify(states.slice(0, 5)));
      check(await p.page.$eval("#playback-status", e => e.hidden), "the playback's state stays after its end");
    };
    // From the list, in place of the new game at its title.
    await p.page.selectOption("#replays", name);
    await noteScreens();
    await p.page.click("#replay-play");
    await playedBack();
    // From a file of the player's.
    await noteScreens();
    await p.page.setInputFiles("#replay-upload", { name, mimeType: "text/plain", buffer: file });
    await playedBack();
    p.clean();
  },

  async title_load_offer_winter_menu_and_info(ctx) {
    const p = await ctx.player();
    await p.open();
    check(await p.page.title() === "Kelvoran", "the page's title is " + await p.page.title());
    const first = ctx.pictureLine("kelvoran.asc", 1).trimEnd();
    await p.page.waitForFunction(t => document.getElementById("screen-text").textContent.split("\n")[0] === t, first,
      { timeout: TIMEOUT });
    check((await p.text()).split("\n").length === 25, "the screen text has not 25 lines");
    // The title's frame in green on black, glyph and ninth column.
    await p.checkCell(1, 1, ctx.pictureBytes("kelvoran.asc", 1)[0], GREEN, BLACK);
    await p.checkCell(2, 1, ctx.pictureBytes("kelvoran.asc", 1)[1], GREEN, BLACK);
    await p.keys("Space");
    await p.waitFor("ранее сохраненную игру?");
    await p.checkText(48, 10, "Хотите загрузить", DARK_GREY, LIGHT_GREY);
    await p.keys("0");
    await p.waitFor("ESC - Выход из игры");
    await p.checkText(40, 6, "F1 - Посмотреть...", BLUE, LIGHT_GREY);
    if (ctx.args.screenshot) await p.page.locator("#screen").screenshot({ path: ctx.args.screenshot });
    // F1 goes to the game, not to the browser's help.
    const kept = await p.page.evaluate(() => !document.dispatchEvent(new KeyboardEvent("keydown", { key: "F1",
      bubbles: true, cancelable: true })));
    check(kept, "F1 was not kept from the browser");
    await p.waitFor("1 - Разведданные");
    await p.keys("1");
    await p.waitFor("Наша тусовка:");
    for (const t of ["Людей - 20чел.", "Земли - 30га.", "Травки - 30т.", "Валюты - 0 бутылок"])
      check((await p.text()).includes(t), "the report lacks " + t + ":\n" + await p.text());
    p.clean();
  },

  async save_survives_a_reload_and_loads(ctx) {
    const p = await ctx.player();
    await p.open();
    await toWinterMenu(p);
    await saveAs(p, "web1");
    check(await p.page.isVisible("#ended"), "the page does not say the game ended");
    // The end panel says where the reign went and offers it.
    const said = await p.page.textContent("#end-report");
    check(said.split("\n").includes("Игра сохранена в этом браузере под именем «web1»: её можно загрузить в следующей игре или скачать.") &&
      !said.includes("/play"), "the end panel says " + JSON.stringify(said));
    const [offered] = await Promise.all([p.page.waitForEvent("download"), p.page.click("#end-download")]);
    check(offered.suggestedFilename() === "web1.sav" &&
          fs.readFileSync(await offered.path(), "latin1").split("\r\n")[9] === "20",
      "the end panel offers " + offered.suggestedFilename());
    check((await p.page.$$eval("#saves option", o => o.map(x => x.value))).includes("web1.sav"),
      "web1.sav is not offered for download");
    // Downloaded as it was written: the save of a new game's first winter.
    await p.page.click("#files summary");
    const [download] = await Promise.all([p.page.waitForEvent("download"), p.page.click("#download")]);
    const saved = fs.readFileSync(await download.path(), "latin1").split("\r\n");
    check(saved.length === 22 && saved[0] === "1" && saved[1] === "1" && saved[9] === "20",
      "the downloaded save reads " + JSON.stringify(saved));
    await p.page.reload();
    await p.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
    await p.keys("Space");
    await p.waitFor("ранее сохраненную игру?");
    await p.keys("1");
    await p.waitFor("сохраненной игры:");
    await p.type("web1");
    await p.keys("Enter");
    await p.waitFor("ESC - Выход из игры");
    p.clean();
  },

  async end_panel_says_the_hall_of_fame(ctx) {
    const p = await ctx.player();
    await p.open();
    await toWinterMenu(p);
    await p.keys("Escape");
    await p.waitFor("Стопудово хочешь выйти?");
    await p.keys("1");
    await p.waitFor("для сохранения игры:");
    await p.keys("Enter");  // no name: the reign goes to the hall of fame, which 20 people do not enter
    await p.waitFor("=Лучшие правители=");
    await p.keys("Space");
    await p.page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT });
    const said = await p.page.textContent("#end-report");
    check(said.split("\n").includes("В зал славы вы не попали."), "the end panel says " + JSON.stringify(said));
    check(!await p.page.isVisible("#end-download"), "a download is offered with nothing saved");
    p.clean();
  },

  async yo_typed_arrives_as_ye(ctx) {
    // Ё and ё typed come as Е and е: the fields refuse the codes where code
    // page 866 keeps them.
    const p = await ctx.player();
    await p.open();
    await toWinterMenu(p);
    await saveAs(p, "Ёжё");
    const said = await p.page.textContent("#end-report");
    check(said.includes("под именем «Еже»"), "the end panel says " + JSON.stringify(said));
    p.clean();
  },

  async uploaded_save_loads(ctx) {
    const p = await ctx.player();
    await p.open();
    const values = [1, 1, 0, 0, 0, 0, 0, 0, 0, 777, 30, 30, 4242, 0, 0, 35, 60, 200, 50, 0, 0];
    await p.page.click("#files summary");
    await p.page.setInputFiles("#upload", { name: "up.sav", mimeType: "application/octet-stream",
      buffer: Buffer.from(values.map(v => v + "\r\n").join(""), "latin1") });
    await p.page.waitForFunction(() => Array.from(document.querySelectorAll("#saves option")).some(o => o.value === "up.sav"),
      null, { timeout: TIMEOUT });
    await p.keys("Space");
    await p.waitFor("ранее сохраненную игру?");
    await p.keys("1");
    await p.waitFor("сохраненной игры:");
    await p.type("up");
    await p.keys("Enter");
    await p.waitFor("ESC - Выход из игры");
    await p.keys("F1");
    await p.waitFor("1 - Разведданные");
    await p.keys("1");
    await p.waitFor("Наша тусовка:");
    const screen = await p.text();
    check(screen.includes("Людей - 777чел.") && screen.includes("Валюты - 4242 бутылок"),
      "the uploaded game is not the one loaded:\n" + screen);
    p.clean();
  },

  // Two tabs of the site read the storage at their start; each keeps what
  // the other stored since.
  async two_tabs_keep_each_others_saves(ctx) {
    const [a, b] = await ctx.tabs(2);
    await a.open();
    await b.open();
    await toWinterMenu(a);
    await saveAs(a, "aaa");
    await toWinterMenu(b);
    await saveAs(b, "bbb");
    const names = await storedSaveNames(ctx, b);
    check(names.includes("aaa.sav") && names.includes("bbb.sav"), "the storage holds " + JSON.stringify(names));
    check((await saveNames(b)).includes("aaa.sav"), "the second tab is not offered the first tab's save");
    a.clean();
    b.clean();
  },

  // Two tabs at the hall of fame's name field at once: the first enters its
  // ruler, then the second. Both rulers are stored, each in its place, as
  // two games in one folder do on disk; with word from the other tab the
  // second's list shows both, without (a browser with no BroadcastChannel)
  // the storage still merges them.
  async two_tabs_both_enter_the_hall_of_fame(ctx) {
    for (const broadcast of [true, false]) {
      const tabs = await ctx.tabs(2);
      const [a, b] = tabs;
      if (!broadcast) await b.page.addInitScript(() => { delete window.BroadcastChannel; });
      await a.open();
      await upload(a, "rich1.sav", saveBytes(5000));
      await upload(a, "rich2.sav", saveBytes(4000));
      await b.open();
      await loadSave(a, "rich1");
      await toHallOfFameField(a);
      await loadSave(b, "rich2");
      await toHallOfFameField(b);
      await enterHallOfFame(a, "Первый");
      const shown = await enterHallOfFame(b, "Второй");
      const stored = await storedScores(ctx, tabs);
      const where = "(" + (broadcast ? "with" : "without") + " BroadcastChannel) ";
      check(stored.length === 10 && stored[0][0] === "Первый" && stored[0][1] === 5000 && stored[1][0] === "Второй" &&
            stored[1][1] === 4000 && stored[2][1] === ctx.shippedScores()[0][1],
        where + "the stored hall of fame is " + JSON.stringify(stored));
      if (broadcast) {
        const rows = shown.split("\n");
        check(rows[8].includes("Первый") && rows[9].includes("Второй"), where + "the second tab's list:\n" + shown);
      }
      a.clean();
      b.clean();
    }
  },

  // Two tabs whose reigns start in the same second (the game names a
  // recording by the time): each recording is stored under a name of its
  // own, neither over the other.
  async two_tabs_in_one_second_keep_both_recordings(ctx) {
    const tabs = await ctx.tabs(2);
    for (const t of tabs) {
      await t.page.addInitScript(() => {
        const start = Date.UTC(2027, 0, 1, 12, 0, 0);
        Date.now = () => start;
      });
    }
    const [a, b] = tabs;
    await a.open();
    await b.open();
    for (const t of tabs) {
      await t.keys("Space");
      await t.waitFor("ранее сохраненную игру?");
    }
    // The second tab's reign ends first, then the first one's.
    for (const t of [b, a]) {
      await t.keys("Escape");
      await t.page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT });
    }
    const stored = await a.page.evaluate(() => new Promise((resolve, reject) => {
      const r = indexedDB.open("kelvoran-replays");
      r.onerror = () => reject(r.error);
      r.onsuccess = () => {
        const all = r.result.transaction("recordings").objectStore("recordings").getAllKeys();
        all.onsuccess = () => resolve(all.result.map(String).sort());
      };
    }));
    check(stored.length === 2 && new Set(stored).size === 2 && stored.every(n => /^\d{8}-\d{6}-\d\d\.rec$/.test(n)),
      "the storage holds the recordings " + JSON.stringify(stored));
    a.clean();
    b.clean();
  },

  // Messages on the storage's channel from a page of the same origin that
  // is no tab of the game: only a saved game the game could load, or a hall
  // of fame it reads, is taken; data files, large files, names of folders
  // are not, and nothing throws.
  async forged_channel_messages_are_dropped(ctx) {
    const [p, forger] = await ctx.tabs(2);
    await p.open();
    await forger.page.goto(ctx.origin + "/page.css");
    const before = await p.page.evaluate(async () => Array.from((await import("/game.js")).game.FS.readFile("/play/main.asc")));
    const forged = [
      ["main.asc", [...Buffer.from("forged picture\r\n")]],
      ["huge.sav", { size: 50 * 1024 * 1024 }],
      [".", [...saveBytes(10)]], ["..", [...saveBytes(10)]], ["replays", [...saveBytes(10)]],
      ["junk.sav", [...Buffer.from("not a saved game\r\n")]],
      ["scores", [...Buffer.from("no hall of fame")]],
      ["123456789.sav", [...saveBytes(10)]],
      ["good.sav", [...saveBytes(555)]],
    ];
    await forger.page.evaluate(messages => {
      const channel = new BroadcastChannel("kelvoran-storage");
      for (const [name, contents] of messages)
        channel.postMessage({ name, contents: contents.size ? new Uint8Array(contents.size).fill(49) : Uint8Array.from(contents) });
    }, forged);
    await p.page.waitForFunction(() => [...document.querySelectorAll("#saves option")].some(o => o.value === "good.sav"),
      null, { timeout: TIMEOUT });
    const folder = await p.page.evaluate(async () => {
      const { game } = await import("/game.js");
      return { names: game.FS.readdir("/play").sort(), main: Array.from(game.FS.readFile("/play/main.asc")),
        scores: new TextDecoder("latin1").decode(game.FS.readFile("/play/scores")) };
    });
    check(JSON.stringify(folder.main) === JSON.stringify(before), "a forged message replaced main.asc");
    const taken = ["huge.sav", "junk.sav", "123456789.sav"].filter(n => folder.names.includes(n));
    check(taken.length === 0, "forged files in the game's folder: " + taken.join(", "));
    check(folder.scores !== "no hall of fame", "a forged hall of fame was taken");
    p.clean();
  },

  // A recording file larger than the game reads is refused before it is
  // read; a reign in play is ended for a playback only when the player says so.
  async recording_uploads_checked_and_the_reign_in_play_kept(ctx) {
    const p = await ctx.player();
    await p.page.addInitScript(() => {
      window.readsOfFiles = 0;
      const read = Blob.prototype.arrayBuffer;
      Blob.prototype.arrayBuffer = function () {
        window.readsOfFiles++;
        return read.call(this);
      };
    });
    await p.open();
    await toWinterMenu(p);
    await p.page.click("#recordings summary");
    await p.page.setInputFiles("#replay-upload", { name: "big.rec", mimeType: "text/plain",
      buffer: Buffer.alloc(8 * 1024 * 1024 + 1, "k") });
    await p.page.waitForFunction(() => document.getElementById("recordings-status").textContent !== "", null,
      { timeout: TIMEOUT });
    check((await p.page.textContent("#recordings-status")).startsWith("Слишком большой файл"),
      "a too large recording: " + JSON.stringify(await p.page.textContent("#recordings-status")));
    check(await p.page.evaluate(() => window.readsOfFiles) === 0, "the too large recording was read");
    check(await p.page.evaluate(() => document.body.dataset.game) === "running", "the reign in play was ended");

    const recording = fs.readFileSync(path.join(__dirname, "..", "recorded_reigns", "quit.rec"));
    const offer = async answer => {
      await p.page.setInputFiles("#replay-upload", { name: "quit.rec", mimeType: "text/plain", buffer: recording });
      await p.page.waitForSelector("#ask-end", { state: "visible", timeout: TIMEOUT });
      await p.page.click(`#ask-end button[value="${answer}"]`);
    };
    await offer("keep");
    await p.page.waitForTimeout(300);
    check(await p.page.evaluate(() => document.body.dataset.game) === "running", "the reign was ended though kept");
    await p.keys("F1");
    await p.waitFor("1 - Разведданные");
    await offer("end");
    await p.page.waitForFunction(() => document.body.dataset.game === "replaying", null, { timeout: TIMEOUT });
    await p.page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: 60000 });
    check(/^quit, /.test(await p.page.textContent("#end-report")), "the playback ends with " +
      await p.page.textContent("#end-report"));
    p.clean();
  },

  // The browser's storage missing, refusing to open, never answering,
  // failing to write or full: the game plays on, the page says there is no storage, and a save
  // the storage did not take is named as not stored (and is gone after a
  // reload, as said).
  async storage_missing_or_failing_is_said(ctx) {
    const faults = [
      { name: "no IndexedDB", unavailable: true,
        before: p => p.page.addInitScript(() => Object.defineProperty(window, "indexedDB", { value: undefined })) },
      { name: "the storage refuses to open (kept at a later version)", unavailable: true,
        async before(p) {
          await p.page.goto(p.origin + "/page.css");  // the site, not yet the game
          await p.page.evaluate(() => new Promise((resolve, reject) => {
            const r = indexedDB.open("/play", 99);
            r.onupgradeneeded = () => r.result.createObjectStore("FILE_DATA");
            r.onsuccess = () => { r.result.close(); resolve(); };
            r.onerror = () => reject(r.error);
          }));
        } },
      { name: "the storage never answers", unavailable: true,
        before: p => p.page.addInitScript(() => { IDBFactory.prototype.open = () => ({}); }) },
      { name: "writes fail",
        before: p => p.page.addInitScript(() => {
          IDBObjectStore.prototype.put = function () { throw new DOMException("the disk failed", "UnknownError"); };
        }) },
      { name: "the storage is full",
        async after(p) {
          const cdp = await p.page.context().newCDPSession(p.page);
          const { usage } = await cdp.send("Storage.getUsageAndQuota", { origin: p.origin });
          await cdp.send("Storage.overrideQuotaForOrigin", { origin: p.origin, quotaSize: usage });
        } },
    ];
    const said = async p => p.page.evaluate(() => {
      const line = document.getElementById("storage-status");
      return line.hidden ? "" : line.innerText;
    });
    for (const fault of faults) {
      try {
        const [p] = await ctx.tabs(1);
        if (fault.before) await fault.before(p);
        await p.open();
        if (fault.after) await fault.after(p);
        const start = await said(p);
        check(fault.unavailable ? start.includes("Хранилище браузера недоступно") : start === "",
          "at the start the page says " + JSON.stringify(start));
        await toWinterMenu(p);
        await saveAs(p, "web1", "failed");
        const after = await said(p);
        check(after.includes("НЕ сохранено в браузере") && after.includes("web1.sav"),
          "after the save the page says " + JSON.stringify(after));
        const end = await p.page.textContent("#end-report");
        check(end.includes("Игра сохранена в этом браузере") && end.includes("НЕ сохранена"),
          "the end panel says " + JSON.stringify(end));
        // The game plays on, the save kept in memory for this visit.
        await p.page.click("#new-game");
        await loadSave(p, "web1");
        await p.page.reload();
        await p.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
        check(!(await saveNames(p)).includes("web1.sav"), "the save said not stored was stored");
        p.clean();
      } catch (e) {
        throw new Failure(fault.name + ": " + e.message);
      }
    }
  },

  // What the page stored before it kept its files one by one (Emscripten's
  // IDBFS, the whole folder): the saved games and the hall of fame are
  // found again, a stale copy of a data file is not used.
  async files_the_earlier_page_stored_are_found(ctx) {
    const [p] = await ctx.tabs(1);
    await p.page.goto(p.origin + "/page.css");  // the site, not yet the game
    const scores = ctx.shippedScores();
    scores.unshift(["Old", 9999]);
    const lines = scores.slice(0, 10).flatMap(([n, people]) => [n, "(Город      )", String(people)]);
    await p.page.evaluate(([save, scoresText]) => new Promise((resolve, reject) => {
      const r = indexedDB.open("/play", 21);
      r.onupgradeneeded = () => r.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp");
      r.onerror = () => reject(r.error);
      r.onsuccess = () => {
        const tx = r.result.transaction("FILE_DATA", "readwrite");
        const os = tx.objectStore("FILE_DATA");
        const file = bytes => ({ timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(bytes) });
        os.put({ timestamp: new Date(), mode: 0o40777 }, "/play");
        os.put(file(save), "/play/old.sav");
        os.put(file([...scoresText].map(c => c.charCodeAt(0))), "/play/scores");
        os.put(file([...new TextEncoder().encode("stale\r\n")]), "/play/savegame.asc");
        tx.oncomplete = () => { r.result.close(); resolve(); };
        tx.onabort = () => reject(tx.error);
      };
    }), [[...saveBytes(654)], Buffer.from(cp866(lines.join("\r\n") + "\r\n")).toString("latin1")]);
    await p.open();
    check((await saveNames(p)).includes("old.sav"), "the earlier page's save is not offered");
    // The load offer drawn from the shipped picture, not from the stale copy.
    await p.keys("Space");
    await p.waitFor("ранее сохраненную игру?");
    const art = ctx.pictureLine("savegame.asc", 3).trimEnd();
    check(await p.row(3) === art, "the load offer's row 3 is " + JSON.stringify(await p.row(3)));
    await p.keys("1");
    await p.waitFor("сохраненной игры:");
    await p.type("old");
    await p.keys("Enter");
    await p.waitFor("ESC - Выход из игры");
    const stored = await storedScores(ctx, [p]);
    check(stored[0][0] === "Old" && stored[0][1] === 9999, "the hall of fame reads " + JSON.stringify(stored));
    p.clean();
  },

  // What the game could not load is refused at upload, and never stored;
  // a saved game's name in upper case is kept under the name the load
  // field looks for.
  async uploads_the_game_could_not_load_are_refused(ctx) {
    const good = saveBytes(321);
    const padded = size => Buffer.concat([good, Buffer.alloc(size - good.length, " ")]);
    const TOO_BIG = "Слишком большой файл", NAME = "Такое имя игре не набрать", NOT_SAVE = "Это не сохранённая игра";
    const uploads = [
      { name: "big.sav", bytes: padded(64 * 1024 + 1), says: TOO_BIG },
      { name: "edge.sav", bytes: padded(64 * 1024), kept: "edge.sav" },
      { name: "UPPER.SAV", bytes: good, kept: "UPPER.sav" },
      { name: "Вася.sav", bytes: good, kept: "Вася.sav" },
      { name: "a\u0000b.sav", bytes: good, says: NAME },
      { name: "\u{1F600}.sav", bytes: good, says: NAME },
      { name: "Ёлка.sav", bytes: good, says: NAME },
      { name: "123456789.sav", bytes: good, says: NAME },
      { name: ".hidden.sav", bytes: good, says: NAME },
      { name: "notes.txt", bytes: good, says: NAME },
      { name: "junk.sav", bytes: Buffer.from("not a saved game\r\n"), says: NOT_SAVE },
    ];
    const [p] = await ctx.tabs(1);
    await p.open();
    for (const u of uploads) {
      const says = await upload(p, u.name, u.bytes);
      const offered = await saveNames(p);
      if (u.kept) {
        check(says.startsWith("Загружено: " + u.kept) && offered.includes(u.kept),
          JSON.stringify(u.name) + ": the page says " + JSON.stringify(says) + " and offers " + JSON.stringify(offered));
      } else {
        check(says.startsWith(u.says), JSON.stringify(u.name) + ": the page says " + JSON.stringify(says));
      }
    }
    const kept = uploads.filter(u => u.kept).map(u => u.kept).sort();
    await p.page.reload();
    await p.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
    const stored = (await saveNames(p)).sort();
    check(JSON.stringify(stored) === JSON.stringify(kept), "the storage holds " + JSON.stringify(stored));
    await loadSave(p, "UPPER");
    await p.keys("F1");
    await p.waitFor("1 - Разведданные");
    await p.keys("1");
    await p.waitFor("Людей - 321чел.");
    p.clean();
  },

  // The edition switched while the game waits for a key: the game goes on
  // and ends as ever (Esc at the load offer), the end panel shown.
  async edition_switched_mid_game_the_game_goes_on(ctx) {
    const p = await ctx.player();
    await p.open();
    await p.keys("Space");
    await p.waitFor("ранее сохраненную игру?");
    await p.page.click('#edition button[data-lang="en"]');
    // The page's status follows the game: nothing stale ("Loading…") comes back.
    check(await p.page.textContent("#status") === "", "after the switch the status reads " +
      JSON.stringify(await p.page.textContent("#status")));
    await p.page.click('#edition button[data-lang="ru"]');
    await p.keys("Escape");
    await p.page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT })
      .catch(async () => { throw new Failure("the game did not end; the screen shows:\n" + await p.text()); });
    check(await p.page.isVisible("#new-game"), "no new game offered");
    p.clean();
  },

  async touch_keys_and_a_new_game_without_reload(ctx) {
    const p = await ctx.player({ hasTouch: true, isMobile: true, viewport: { width: 800, height: 600 } });
    await p.open();
    await p.page.touchscreen.tap(10, 10);
    check(await p.page.isVisible("#touch-keys"), "no on-screen keys on a touch screen");
    await p.page.tap("#touch-keys button.wide");
    await p.waitFor("ранее сохраненную игру?");
    await p.page.tap("#touch-keys button[data-keys='27']");  // Esc at the load offer ends the game
    await p.page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT });
    check(await p.page.isVisible("#new-game"), "no new game offered");
    await p.page.tap("#new-game");
    await p.page.waitForFunction(() => document.body.dataset.game === "running", null, { timeout: TIMEOUT });
    const first = ctx.pictureLine("kelvoran.asc", 1).trimEnd();
    await p.page.waitForFunction(t => document.getElementById("screen-text").textContent.split("\n")[0] === t, first,
      { timeout: TIMEOUT });
    await p.page.tap("#touch-keys button.wide");
    await p.waitFor("ранее сохраненную игру?");
    await p.page.tap("#touch-keys button[data-keys='48']");
    await p.waitFor("ESC - Выход из игры");
    // Beside the keys, the screen fills the height, its cells whole device pixels.
    const m = await screenFit(p.page);
    check(m.side && m.fill >= 0.9 && m.kind !== "free", "the screen fills " + m.fill + " (" + m.kind + ")");
    p.clean();
  },

  // After one visit the service worker keeps the site: offline, with the
  // server answering nothing more, a reload starts the game and loads a save.
  async offline_reload_starts_and_loads_a_save(ctx) {
    const p = await ctx.player();
    await p.open();
    await p.page.waitForFunction(() => document.body.dataset.offline === "ready", null, { timeout: TIMEOUT });
    check(await p.page.evaluate(() => Boolean(navigator.serviceWorker.controller)), "the page is not the worker's");
    await toWinterMenu(p);
    await saveAs(p, "away");
    await p.page.context().setOffline(true);
    const before = ctx.server.requests;
    await p.page.reload();
    await p.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
    await p.keys("Space");
    await p.waitFor("ранее сохраненную игру?");
    await p.keys("1");
    await p.waitFor("сохраненной игры:");
    await p.type("away");
    await p.keys("Enter");
    await p.waitFor("ESC - Выход из игры");
    check(ctx.server.requests === before, (ctx.server.requests - before) + " requests reached the server offline");
    check(!await p.page.evaluate(() => fetch("missing.txt").then(() => true, () => false)),
      "the page is not offline");
    p.clean();
  },

  // A first visit fetches each file of the site once (the few the page
  // needs before its worker runs at most twice), at most 1.1 times the
  // site's compressed bytes, and the English edition's data only when the
  // player switches to it; offline afterwards, the switch still works.
  async first_visit_fetches_the_site_once(ctx) {
    const log0 = ctx.server.log.length;
    const { p, bytes, fetched } = await firstVisit(ctx);
    const site = siteSize(ctx);
    const counts = {};
    for (const name of fetched) counts[name] = (counts[name] || 0) + 1;
    // The icon too: the browser fetches it for the tab on its own.
    const BEFORE_THE_WORKER = ["index.html", "page.css", "boot.js", "offline.js", "texts.js", "texts.json", "sw.js", "icon-192.png"];
    const twice = Object.entries(counts).filter(([n, c]) => c > (BEFORE_THE_WORKER.includes(n) ? 2 : 1));
    check(twice.length === 0, "fetched more than once: " + JSON.stringify(twice));
    check(!counts["edition-en.pack"], "the English edition's data were fetched on a Russian first visit");
    console.log(`first visit: ${bytes} bytes in ${fetched.length} requests; the site: ${site.gzipBytes} bytes compressed`);
    check(bytes <= 1.1 * site.gzipBytes, `a first visit moved ${bytes} bytes for a site of ${site.gzipBytes}`);
    const toEnglish = async () => {
      await p.page.click('#edition button[data-lang="en"]');
      await p.page.waitForFunction(() => document.documentElement.lang === "en", null, { timeout: TIMEOUT });
      await p.keys("Space");
      await p.waitFor("previously saved game?");
    };
    await toEnglish();
    check(ctx.server.log.slice(log0).filter(n => n === "edition-en.pack").length === 1,
      "the English data were not fetched once");
    await p.page.click('#edition button[data-lang="ru"]');
    await p.page.context().setOffline(true);
    await p.page.reload();
    await p.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
    await toEnglish();
    p.clean();
  },

  // A new site served: the browser finds the new worker at the next visit,
  // which keeps the new files in a new cache; the old version stays as the
  // one that last started a game, older ones go.
  async new_site_updates_the_app(ctx) {
    const p = await ctx.player();
    await p.open();
    await p.page.waitForFunction(() => document.body.dataset.offline === "ready", null, { timeout: TIMEOUT });
    const old = siteVersion(ctx);
    check(old, "the worker has no version");
    await waitForCaches(p, ["kelvoran-" + old, "kelvoran-started"]);
    const page = fs.readFileSync(path.join(ctx.args.site, "index.html"), "utf8");
    try {
      nextSite(ctx, "0000000000000001", { "index.html": page.replace("<title>Kelvoran</title>",
        "<title>Kelvoran</title><!-- the next site -->") });
      await p.page.reload();
      await p.page.waitForFunction(() => document.body.dataset.update === "ready", null, { timeout: TIMEOUT });
      await waitForCaches(p, ["kelvoran-0000000000000001", "kelvoran-" + old, "kelvoran-started"]);
      const kept = await p.page.evaluate(async () =>
        (await (await caches.open("kelvoran-0000000000000001")).match("./")).text());
      check(kept.includes("<!-- the next site -->"), "the new cache holds the old page");
      check((await p.page.textContent("#status")).includes("обновлена"), "the page does not say it was updated");
      // The next version: the one before the last that started goes.
      await p.page.reload();
      await p.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
      nextSite(ctx, "0000000000000002", { "index.html": page.replace("<title>Kelvoran</title>",
        "<title>Kelvoran</title><!-- the site after -->") });
      await p.page.reload();
      await p.page.waitForFunction(() => document.body.dataset.update === "ready", null, { timeout: TIMEOUT });
      await waitForCaches(p, ["kelvoran-0000000000000002", "kelvoran-0000000000000001", "kelvoran-started"]);
    } finally {
      ctx.server.replaced = {};
    }
    p.clean();
  },

  // A site being copied onto the server, caught half way: a new worker and
  // page with one file still the old one's. The version in use stays and
  // plays; once the copy is complete the new one installs. On a first visit
  // the page says the site is being updated instead of showing nothing.
  async half_deployed_site_never_becomes_a_version(ctx) {
    const texts = fs.readFileSync(path.join(ctx.args.site, "texts.json"), "utf8");
    const page = fs.readFileSync(path.join(ctx.args.site, "index.html"), "utf8");
    const newer = { "index.html": page.replace("<title>Kelvoran</title>", "<title>Kelvoran</title><!-- new -->"),
      "texts.json": texts + "\n" };
    const p = await ctx.player();
    await p.open();
    await p.page.waitForFunction(() => document.body.dataset.offline === "ready", null, { timeout: TIMEOUT });
    const old = siteVersion(ctx);
    try {
      // The new worker and page are there, the new texts.json not yet.
      nextSite(ctx, "00000000000000aa", newer);
      delete ctx.server.replaced["texts.json"];
      await p.page.reload();
      await p.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
      const worker = async () => p.page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        // An install in progress ends, one way or the other.
        for (let i = 0; i < 100 && r.installing; i++) await new Promise(resolve => setTimeout(resolve, 100));
        return { active: r.active && r.active.scriptURL, waiting: Boolean(r.waiting), caches: await caches.keys() };
      });
      await p.page.waitForTimeout(500);
      const mixed = await worker();
      check(!mixed.waiting && JSON.stringify(mixed.caches.sort()) === JSON.stringify(["kelvoran-" + old, "kelvoran-started"]),
        "a half-copied site became a version: " + JSON.stringify(mixed));
      await p.page.reload();
      await p.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
      check(!(await p.page.content()).includes("<!-- new -->"), "the page of the half-copied site was shown");
      await p.keys("Space");
      await p.waitFor("ранее сохраненную игру?");
      // The copy complete: the new version installs at the next visit.
      ctx.server.replaced["texts.json"] = Buffer.from(newer["texts.json"]);
      await p.page.reload();
      await p.page.waitForFunction(() => document.body.dataset.update === "ready", null, { timeout: TIMEOUT });
      await waitForCaches(p, ["kelvoran-00000000000000aa", "kelvoran-" + old, "kelvoran-started"]);
      p.clean();

      // A first visit while the copy is half done, then once it is done.
      nextSite(ctx, "00000000000000bb", newer);
      delete ctx.server.replaced["texts.json"];
      const q = await ctx.player();
      await q.page.goto(ctx.origin + "/");
      await q.page.waitForFunction(() => document.body.dataset.game === "updating", null, { timeout: TIMEOUT });
      check((await q.page.textContent("#status")).includes("Сайт сейчас обновляется"),
        "the first visit says " + JSON.stringify(await q.page.textContent("#status")));
      check(await q.page.evaluate(() => caches.keys()).then(k => k.length) === 0, "a cache was kept");
      ctx.server.replaced["texts.json"] = Buffer.from(newer["texts.json"]);
      await q.page.click("text=Попробовать снова");
      await q.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
      await q.keys("Space");
      await q.waitFor("ранее сохраненную игру?");
      q.clean();
    } finally {
      ctx.server.replaced = {};
    }
  },

  // A new version whose game cannot start (its files all its own, the game
  // broken): the page says so, offers the saved games and the version that
  // last started, which plays with them.
  async page_that_cannot_start_offers_the_last_working_version(ctx) {
    const p = await ctx.player();
    await p.open();
    await p.page.waitForFunction(() => document.body.dataset.offline === "ready", null, { timeout: TIMEOUT });
    await toWinterMenu(p);
    await saveAs(p, "kept");
    const old = siteVersion(ctx);
    try {
      const wasm = fs.readFileSync(path.join(ctx.args.site, "kelvoran.wasm"));
      nextSite(ctx, "00000000000000cc", { "kelvoran.wasm": Buffer.concat([wasm.subarray(0, 8), Buffer.alloc(64)]) });
      await p.page.reload();
      await p.page.waitForFunction(() => document.body.dataset.update === "ready", null, { timeout: TIMEOUT });
      await p.page.reload();
      await p.page.waitForFunction(() => document.body.dataset.game === "failed", null, { timeout: TIMEOUT });
      check((await p.page.textContent("#failed-why")).startsWith("Игра не запускается"),
        "the page says " + JSON.stringify(await p.page.textContent("#failed-why")));
      check((await p.page.$$eval("#failed-saves a", a => a.map(x => x.download))).includes("kept.sav"),
        "the saved games offered: " + JSON.stringify(await p.page.$$eval("#failed-saves a", a => a.map(x => x.download))));
      await p.page.waitForSelector("#failed-earlier", { state: "visible", timeout: TIMEOUT });
      await p.page.click("#failed-earlier");
      await p.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
      check(new URL(p.page.url()).pathname === "/v/" + old + "/", "the earlier version is at " + p.page.url());
      await loadSave(p, "kept");
    } finally {
      ctx.server.replaced = {};
    }
    p.errors = p.errors.filter(e => !/wasm|WebAssembly|Aborted/i.test(e));
    p.clean();
  },

  // What makes the site an installable app: the manifest, its icons (the
  // title's leaf, drawn in the VGA's green on black) and the worker.
  async app_manifest_icons_and_worker(ctx) {
    const p = await ctx.player();
    await p.open();
    const href = await p.page.getAttribute("link[rel=manifest]", "href");
    check(href, "the page names no manifest");
    const manifest = JSON.parse(fs.readFileSync(path.join(ctx.args.site, href), "utf8"));
    const colours = VGA.map(hex);
    check(manifest.name.startsWith("Kelvoran") && manifest.short_name === "Kelvoran", "the manifest's names");
    check(manifest.display === "standalone" && manifest.start_url === "./", "the manifest's display and start");
    check(colours.includes(manifest.theme_color) && colours.includes(manifest.background_color),
      "the manifest's colours " + manifest.theme_color + ", " + manifest.background_color);
    const sizes = manifest.icons.map(i => i.sizes).sort();
    check(JSON.stringify(sizes) === JSON.stringify(["192x192", "512x512"]), "the icons' sizes are " + sizes);
    for (const icon of manifest.icons) {
      const response = await p.page.request.get(ctx.origin + "/" + icon.src);
      check(response.ok() && response.headers()["content-type"] === "image/png", icon.src + " is not served");
      const png = readPng(await response.body());
      check(png.width + "x" + png.height === icon.sizes, icon.src + " is " + png.width + "x" + png.height);
      const counts = new Map();
      for (const row of png.rows) for (const v of row) counts.set(v, (counts.get(v) || 0) + 1);
      check([...counts.keys()].every(v => v === BLACK || v === GREEN), icon.src + " has colours other than the title's");
      // The leaf's stem in the middle, its ground all around.
      const n = png.width;
      check(png.rows[n / 2][n / 2] === GREEN && png.rows[0][0] === BLACK && png.rows[n - 1][n - 1] === BLACK,
        icon.src + " does not show the leaf");
      check(counts.get(GREEN) > n * n / 8, icon.src + " is mostly empty");
    }
    await p.page.waitForFunction(() => document.body.dataset.offline === "ready", null, { timeout: TIMEOUT });
    const registration = await p.page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      const cache = await caches.open((await caches.keys()).find(k => k !== "kelvoran-started"));
      return { script: r.active.scriptURL, scope: r.scope,
        kept: (await cache.keys()).map(k => new URL(k.url).pathname).sort() };
    });
    check(registration.script === ctx.origin + "/sw.js" && registration.scope === ctx.origin + "/",
      "the worker is " + JSON.stringify(registration));
    // Every file but the worker, the page kept as "./", another edition's data when first played.
    const files = ["/", ...fs.readdirSync(ctx.args.site).filter(n => n !== "sw.js" && n !== "index.html" &&
      !n.startsWith("edition-")).map(n => "/" + n)].sort();
    check(JSON.stringify(registration.kept) === JSON.stringify(files),
      "the worker keeps " + registration.kept.join(" ") + " of " + files.join(" "));
    p.clean();
  },

  // axe-core finds no serious or critical fault on the page at the load
  // offer and at the end panel, on a phone (its keys shown) and a desktop;
  // the page's controls are reached with Tab.
  async accessibility_at_the_load_offer_and_the_end(ctx) {
    const { AxeBuilder } = require("@axe-core/playwright");
    for (const options of [{ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
      { viewport: { width: 1280, height: 800 } }]) {
      const p = await ctx.player(options);
      const where = options.hasTouch ? "phone" : "desktop";
      await p.open();
      const audit = async moment => {
        const result = await new AxeBuilder({ page: p.page }).analyze();
        const bad = result.violations.filter(v => v.impact === "serious" || v.impact === "critical");
        check(bad.length === 0, `${where}, ${moment}: ` + bad.map(v => v.id + " (" + v.impact + "): " +
          v.nodes.map(n => n.target.join(" ")).join(", ")).join("; "));
      };
      await p.keys("Space");
      await p.waitFor("ранее сохраненную игру?");
      await audit("the load offer");
      if (!options.hasTouch) {
        // Tab from the screen reaches the CRT switch and the saved games.
        await p.page.focus("#screen");
        const reached = [];
        for (let i = 0; i < 3; i++) {
          await p.page.keyboard.press("Tab");
          reached.push(await p.page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
        }
        check(reached[0] === "crt" && reached[1] === "SUMMARY", "Tab reaches " + reached.join(", "));
        check((await p.text()).includes("ранее сохраненную игру?"), "Tab went to the game");
        await p.page.focus("#screen");
      }
      await p.keys("Escape");
      await p.page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT });
      await audit("the end panel");
      p.clean();
    }
  },

  // The rule of the screen's size, at rooms and device pixel ratios that the
  // sizes above do not reach: a whole scale, a fractional ratio, the CRT's
  // shape, and the exact fit where whole cells would waste too much.
  async screen_size_rule(ctx) {
    const p = await ctx.player();
    await p.open();
    const cases = [
      // room width, height, ratio, CRT, least: kind, width, height (CSS px)
      [1440, 800, 1, false, 0.9, "whole", 1440, 800],
      [1500, 900, 2, false, 0.9, "whole", 1440, 800],
      [390, 2000, 3, false, 0.95, "cells", 1120 / 3, 625 / 3],
      [412, 2000, 2.625, false, 0.95, "cells", 1040 / 2.625, 575 / 2.625],
      [390, 2000, 1, false, 0.95, "free", 390, 390 * 400 / 720],
      [1264, 706, 1, false, 0.9, "cells", 1200, 675],
      [700, 400, 2, true, 0.9, "cells", 520, 387.5],
      [720, 540, 1, true, 0.9, "cells", 720, 525],
    ];
    for (const [w, h, ratio, crt, least, kind, width, height] of cases) {
      const got = await p.page.evaluate(async a => (await import("/layout.js")).fitScreen(...a), [w, h, ratio, crt, least]);
      check(got.kind === kind && Math.abs(got.width - width) < 1e-6 && Math.abs(got.height - height) < 1e-6,
        `${w}x${h} at ${ratio}${crt ? " as a CRT" : ""}: ${JSON.stringify(got)}, not ${kind} ${width}x${height}`);
      check(got.width <= w + 1e-9 && got.height <= h + 1e-9, `${w}x${h}: larger than the room`);
    }
    p.clean();
  },

  async screen_fills_the_display_at_every_size(ctx) {
    console.log("size             viewport    screen (CSS px)  fills                 of the fitting size  drawn");
    for (const size of SIZES) {
      const p = await ctx.player({ viewport: { width: size.width, height: size.height }, deviceScaleFactor: size.ratio,
        hasTouch: size.touch, isMobile: size.touch });
      if (size.crt) await p.page.addInitScript(() => window.localStorage.setItem("kelvoran-crt", "1"));
      await p.open();
      if (size.touch) await p.page.touchscreen.tap(size.width - 2, size.height - 2);
      const first = ctx.pictureLine("kelvoran.asc", 1).trimEnd();
      await p.page.waitForFunction(t => document.getElementById("screen-text").textContent.split("\n")[0] === t, first,
        { timeout: TIMEOUT });
      await p.page.waitForTimeout(100);
      const m = await screenFit(p.page);
      const portrait = size.height > size.width;
      console.log(`${size.name.padEnd(16)} ${(size.width + "x" + size.height).padEnd(11)} ` +
        `${(m.screen.w.toFixed(1) + "x" + m.screen.h.toFixed(1)).padEnd(16)} ${(m.screen.w / m.vw).toFixed(3)} of the width  ` +
        `${m.fill.toFixed(3)}                ${m.kind}`);
      fs.mkdirSync(ctx.out, { recursive: true });
      await p.page.screenshot({ path: path.join(ctx.out, "screen-" + size.name + ".png") });
      check(m.crt === Boolean(size.crt), size.name + ": the CRT's shape is " + m.crt);
      check(m.screen.x >= -0.01 && m.screen.y >= -0.01 && m.screen.right <= m.vw + 0.01 && m.screen.bottom <= m.vh + 0.01,
        size.name + ": the screen is not all in view: " + JSON.stringify(m.screen));
      check(Math.abs(m.screen.h / m.screen.w / (m.shownHeight / 720) - 1) < 0.02,
        size.name + ": the screen is " + m.screen.w + "x" + m.screen.h);
      if (portrait && size.touch) check(m.screen.w >= 0.95 * m.vw, size.name + ": the screen is " + m.screen.w + " wide");
      check(m.fill >= 0.9, size.name + ": the screen fills " + m.fill + " of the room");
      // The title above the screen on a desktop, below it on a touch screen
      // held upright (the screen at the top), behind the menu button sideways.
      if (m.side) check(!m.top.shown, size.name + ": the title stands beside the screen");
      else if (portrait && size.touch) check(m.top.shown && m.top.y >= m.screen.bottom - 0.01, size.name + ": the title is not below the screen");
      else check(m.top.shown && m.top.bottom <= m.screen.y + 0.01, size.name + ": the title is not above the screen");
      if (size.touch) {
        check(m.keys.shown && m.keysBottom <= m.vh + 0.01, size.name + ": the keys are not all in view");
        if (m.side) check(m.keys.x >= m.screen.right - 0.01, size.name + ": the keys are not beside the screen");
        else check(m.keys.y >= m.screen.bottom - 0.01, size.name + ": the keys are not below the screen");
      } else {
        check(!m.keys.shown, size.name + ": on-screen keys without a touch screen");
        check(m.bar.shown && m.bar.bottom <= m.vh + 0.01, size.name + ": the page's controls are out of view");
      }
      if (m.kind !== "free") await checkEvenCells(p.page, m, size.name);
      else check(!size.touch || !portrait, size.name + ": uneven cells");
      p.clean();
    }
    console.log("(screenshots in " + ctx.out + ")");
  },

  // The page around the screen at 390x844, 844x390 (a rotation each way)
  // and 1280x800: upright, the screen at the top across the width with the
  // hint to turn the phone; sideways, the screen as high as the display and
  // the page's controls behind one button, in view without scrolling; the
  // letters never over the screen (so never over the line being typed);
  // on a desktop the end panel in view with the whole screen, saying where
  // the save is in the browser's terms. Screenshots in the output folder.
  async page_follows_the_phone_and_the_end_stays_in_view(ctx) {
    fs.mkdirSync(ctx.out, { recursive: true });
    const rect = (page, selector) => page.$eval(selector, e => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height, right: r.right, bottom: r.bottom,
        shown: r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== "hidden" };
    });
    const apart = (a, b) => a.right <= b.x + 0.5 || b.right <= a.x + 0.5 || a.bottom <= b.y + 0.5 || b.bottom <= a.y + 0.5;
    const inView = (r, vw, vh) => r.x >= -0.5 && r.y >= -0.5 && r.right <= vw + 0.5 && r.bottom <= vh + 0.5;
    const p = await ctx.player({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    await p.open();
    await writeEasyScores(p.page);
    await tapToHallOfFame(p);
    const upright = async moment => {
      await p.page.waitForTimeout(200);
      const screen = await rect(p.page, "#screen"), hint = await rect(p.page, "#turn-hint");
      const letters = await rect(p.page, "#letters");
      await p.page.screenshot({ path: path.join(ctx.out, "phone-upright-" + moment + ".png") });
      check(screen.y <= 0.5 && screen.w >= 0.95 * 390, `upright (${moment}): the screen is at ${JSON.stringify(screen)}`);
      check(hint.shown && hint.y >= screen.bottom - 0.5 && inView(hint, 390, 844), `upright (${moment}): no hint to turn the phone`);
      check(!letters.shown || apart(letters, screen), `upright (${moment}): the letters cover the screen`);
      check((await p.page.textContent("#turn-hint")).includes("Поверните"), "the hint reads " + await p.page.textContent("#turn-hint"));
    };
    const sideways = async moment => {
      await p.page.waitForTimeout(200);
      const screen = await rect(p.page, "#screen"), letters = await rect(p.page, "#letters");
      await p.page.screenshot({ path: path.join(ctx.out, "phone-sideways-" + moment + ".png") });
      check(!letters.shown || apart(letters, screen), `sideways (${moment}): the letters cover the screen: ` +
        JSON.stringify([letters, screen]));
      const room = 390 - (letters.shown ? letters.h : 0);
      check(screen.h >= 0.9 * room && inView(screen, 844, 390), `sideways (${moment}): the screen is ${JSON.stringify(screen)}`);
      return { screen, letters };
    };
    check(await p.page.isVisible("#letters"), "no letters at the name field");
    await upright("letters");
    await p.page.setViewportSize({ width: 844, height: 390 });
    await sideways("letters");
    // The letters closed: the screen takes the whole height.
    await p.page.tap("#letters-toggle");
    const whole = await sideways("no-letters");
    check(whole.screen.h >= 0.9 * 390, "sideways, the screen is " + whole.screen.h + " high");
    // The page's controls behind one button, in view without scrolling.
    check(!await p.page.isVisible("#edition"), "sideways, the controls stand in the way");
    await p.page.tap("#more-toggle");
    for (const selector of ["#edition", "#files summary", "#recordings summary", "#crt", "#how-to"]) {
      const r = await rect(p.page, selector);
      check(r.shown && inView(r, 844, 390), `sideways, ${selector} is not in view: ${JSON.stringify(r)}`);
    }
    check(await p.page.evaluate(() => document.scrollingElement.scrollTop === 0 && window.scrollY === 0),
      "sideways, the page scrolled");
    await p.page.screenshot({ path: path.join(ctx.out, "phone-sideways-menu.png") });
    await p.page.tap("#more-toggle");
    await p.page.tap("#letters-toggle");
    await sideways("letters-again");
    await p.page.setViewportSize({ width: 390, height: 844 });
    await upright("back");
    // The name typed on the letters still reaches the game.
    for (const key of ["б", "о", "б"]) await p.page.tap(`#letters button[data-letter="${key}"]`);
    await p.page.tap("#touch-keys button[data-keys='13']");
    await p.waitFor("=Лучшие правители=");
    p.clean();

    const d = await ctx.player({ viewport: { width: 1280, height: 800 } });
    await d.open();
    await toWinterMenu(d);
    await saveAs(d, "desk1");
    await d.page.waitForTimeout(300);
    const screen = await rect(d.page, "#screen"), ended = await rect(d.page, "#ended");
    await d.page.screenshot({ path: path.join(ctx.out, "desktop-end-panel.png") });
    check(inView(screen, 1280, 800) && inView(ended, 1280, 800) && apart(screen, ended),
      "at 1280x800 the screen and the end panel are not both in view: " + JSON.stringify([screen, ended]));
    check(await d.page.evaluate(() => window.scrollY === 0), "the page scrolled at the end");
    const said = await d.page.textContent("#end-report");
    check(said.includes("«desk1»") && !said.includes("/play"), "the end panel says " + JSON.stringify(said));
    d.clean();
  },

  async phone_names_into_the_hall_of_fame(ctx) {
    const p = await ctx.player({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
      isMobile: true });
    await p.open();
    await writeEasyScores(p.page);
    // The phone's own keyboard: a tap on the screen focuses the text field,
    // whose text (here with a typo taken back as a phone's keyboard does,
    // with no key code) goes to the game.
    await tapToHallOfFame(p);
    await p.page.tap("#screen");
    check(await p.page.evaluate(() => document.activeElement.id) === "type-in", "a tap did not bring up the phone's keyboard");
    await p.page.keyboard.insertText("Васяк");
    await p.page.evaluate(() => {
      const input = document.getElementById("type-in");
      input.value = input.value.slice(0, -1);
      input.dispatchEvent(new InputEvent("input", { inputType: "deleteContentBackward", bubbles: true }));
    });
    await p.page.keyboard.press("Enter");
    await p.waitFor("=Лучшие правители=");
    check((await p.text()).includes("Вася"), "Вася is not in the hall of fame:\n" + await p.text());
    if (ctx.args.phoneScreenshot) await p.page.screenshot({ path: ctx.args.phoneScreenshot });
    await p.page.tap("#touch-keys button.wide");
    await p.page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT });
    // The on-screen letters, a capital with the shift key.
    await p.page.tap("#new-game");
    await tapToHallOfFame(p);
    check(await p.page.isVisible("#letters"), "no Russian letters on the phone");
    for (const key of ["⇧", "п", "е", "т", "я"])
      await p.page.tap(`#letters button:text-is("${key}"), #letters button[data-letter="${key}"]`);
    await p.page.tap("#touch-keys button[data-keys='13']");
    await p.waitFor("=Лучшие правители=");
    check((await p.text()).includes("Петя"), "Петя is not in the hall of fame:\n" + await p.text());
    await p.page.tap("#touch-keys button.wide");
    await p.page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT });
    const scores = await scoresFile(p.page);
    check(scores[24] === "Вася" && scores[27] === "Петя", "the hall of fame's file reads " + JSON.stringify(scores));
    p.clean();
  },
};

// The site's bytes, each file compressed as served, and its files.
function siteSize(ctx) {
  let bytes = 0, gzipBytes = 0;
  const names = fs.readdirSync(ctx.args.site);
  for (const name of names) {
    const data = fs.readFileSync(path.join(ctx.args.site, name));
    bytes += data.length;
    gzipBytes += name.endsWith(".png") ? data.length : zlib.gzipSync(data, { level: 9 }).length;
  }
  return { bytes, gzipBytes, names };
}

// A first visit in a new browser until the worker keeps the site and the
// game shows its title: the bytes and requests the server answered.
async function firstVisit(ctx) {
  const p = await ctx.player();
  const bytes0 = ctx.server.bytesSent(), log0 = ctx.server.log.length;
  await p.open();
  await p.page.waitForFunction(() => document.body.dataset.offline === "ready", null, { timeout: TIMEOUT });
  await p.page.waitForTimeout(500);
  return { p, bytes: ctx.server.bytesSent() - bytes0, fetched: ctx.server.log.slice(log0) };
}

// The project's own server (kelvoran-hall serve --site) on a port of the
// loopback, behind a proxy of this driver's that counts what goes over the
// wire: { origin, bytes(), requests(), stop() }.
async function hallBehindACounter(ctx) {
  const net = require("net");
  const { spawn } = require("child_process");
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "kelvoran-hall-"));
  const free = () => new Promise(resolve => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const port = s.address().port;
      s.close(() => resolve(port));
    });
  });
  const port = await free();
  const hall = spawn(ctx.args.hall, ["serve", "--db", path.join(scratch, "hall.sqlite"), "--listen", "127.0.0.1:" + port,
    "--site", ctx.args.site, "--data", path.join(__dirname, "..", "..", "data")], { stdio: "ignore" });
  for (let i = 0; i < 100; i++) {
    const up = await new Promise(resolve => {
      const c = net.connect(port, "127.0.0.1", () => { c.destroy(); resolve(true); });
      c.on("error", () => resolve(false));
    });
    if (up) break;
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  let bytes = 0, requests = 0;
  const proxy = net.createServer(client => {
    const server = net.connect(port, "127.0.0.1");
    let asked = "";
    client.on("data", d => {
      asked = (asked + d.toString("latin1")).slice(-4096);
      const found = asked.match(/(?:GET|HEAD|POST) \/\S* HTTP\/1\.1\r\n/g) || [];
      requests += found.length;
      if (found.length) asked = asked.slice(asked.lastIndexOf(found[found.length - 1]) + 1);
      server.write(d);
    });
    server.on("data", d => {
      bytes += d.length;
      client.write(d);
    });
    const end = () => { client.destroy(); server.destroy(); };
    client.on("close", end);
    server.on("close", end);
    client.on("error", end);
    server.on("error", end);
  });
  await new Promise(resolve => proxy.listen(0, "127.0.0.1", resolve));
  return { origin: "http://127.0.0.1:" + proxy.address().port, bytes: () => bytes, requests: () => requests,
    stop() {
      proxy.close();
      hall.kill();
      fs.rmSync(scratch, { recursive: true, force: true });
    } };
}

async function figures(ctx) {
  const p = await ctx.player();
  const cdp = await p.page.context().newCDPSession(p.page);
  await cdp.send("Performance.enable");
  await p.open();
  const first = await p.page.evaluate(() => performance.getEntriesByName("kelvoran-first-frame")[0].startTime);
  await p.page.waitForTimeout(1000);
  const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find(m => m.name === "TaskDuration").value;
  const t0 = Date.now(), b0 = await busy();
  await p.page.waitForTimeout(5000);
  const share = (await busy() - b0) / ((Date.now() - t0) / 1000) * 100;
  const { bytes, gzipBytes } = siteSize(ctx);
  const visit = await firstVisit(ctx);
  // The same start with no network, from the service worker's cache.
  const q = await ctx.player();
  await q.open();
  await q.page.waitForFunction(() => document.body.dataset.offline === "ready", null, { timeout: TIMEOUT });
  await q.page.context().setOffline(true);
  await q.page.reload();
  await q.page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
  const offline = await q.page.evaluate(() => performance.getEntriesByName("kelvoran-first-frame")[0].startTime);
  console.log(`web_first_screen_ms: ${first.toFixed(0)} ms`);
  console.log(`web_first_screen_offline_ms: ${offline.toFixed(0)} ms`);
  console.log(`web_main_thread_busy_percent_key_wait: ${share.toFixed(2)} %`);
  console.log(`web_site_bytes: ${bytes} bytes`);
  console.log(`web_site_gzip_bytes: ${gzipBytes} bytes`);
  // A first visit on the wire: through the project's own server when it is
  // given, else through this driver's (gzip, as a web server compresses).
  if (ctx.args.hall && fs.existsSync(ctx.args.hall)) {
    const hall = await hallBehindACounter(ctx);
    try {
      const h = new Player(await (await ctx.browserContext()).newPage(), ctx.font, hall.origin);
      await h.open();
      await h.page.waitForFunction(() => document.body.dataset.offline === "ready", null, { timeout: TIMEOUT });
      await h.page.waitForTimeout(500);
      console.log(`web_first_visit_bytes: ${hall.bytes()} bytes (kelvoran-hall)`);
      console.log(`web_first_visit_requests: ${hall.requests()} requests (kelvoran-hall)`);
    } finally {
      hall.stop();
    }
  } else {
    console.log(`web_first_visit_bytes: ${visit.bytes} bytes (the test driver's server)`);
    console.log(`web_first_visit_requests: ${visit.fetched.length} requests (the test driver's server)`);
  }
}

async function main() {
  const args = parseArgs();
  if (args.list) {
    console.log(Object.keys(SCENARIOS).join("\n"));
    return 0;
  }
  if (!fs.existsSync(CHROMIUM)) {
    console.log("skipped: no Chromium at " + CHROMIUM);
    return SKIP;
  }
  let chromium;
  try {
    ({ chromium } = require("playwright-core"));
  } catch (e) {
    console.log("FAILED: playwright-core is not installed (tools/setup web, or PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix tests/web)");
    return 1;
  }
  check(args.site && fs.existsSync(path.join(args.site, "index.html")), "no site at " + args.site);
  const font = loadFont(args.font);
  const server = await serve(args.site);
  const origin = "http://127.0.0.1:" + server.address().port;
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox"] });
  const dataDir = path.join(__dirname, "..", "..", "data");
  const names = args.scenarios.length ? args.scenarios : (args.figures ? [] : Object.keys(SCENARIOS));
  let failed = 0;
  for (const name of [...names, ...(args.figures ? ["figures"] : [])]) {
    const contexts = [];
    const ctx = {
      args,
      server,
      origin,
      out: args.out || path.join(os.tmpdir(), "kelvoran-web"),
      async player(options) {
        return (await ctx.tabs(1, null, options))[0];
      },
      font,
      // A new browser (one storage) of the scenario's.
      async browserContext(options) {
        const c = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 },
          locale: "ru-RU", ...options });
        contexts.push(c);
        return c;
      },
      // Players in tabs of one browser (one storage): a new browser, or
      // that of the tabs given.
      async tabs(count, of, options) {
        let c = of && of[0].page.context();
        if (!c) {
          // A Russian browser unless a scenario says otherwise: the page
          // follows the browser's language.
          c = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 },
            locale: "ru-RU", ...options });
          contexts.push(c);
        }
        const out = [];
        for (let i = 0; i < count; i++) out.push(new Player(await c.newPage(), font, origin));
        return out;
      },
      // The shipped hall of fame: [name, people] from the top.
      shippedScores() {
        const lines = new TextDecoder("ibm866").decode(fs.readFileSync(path.join(dataDir, "scores"))).split("\r\n");
        const out = [];
        for (let i = 0; i + 2 < lines.length; i += 3) out.push([lines[i], Number(lines[i + 2])]);
        return out;
      },
      pictureBytes(file, n) {
        return [...fs.readFileSync(path.join(dataDir, file)).toString("latin1").split("\r\n")[n - 1]]
          .map(c => c.charCodeAt(0));
      },
      pictureLine(file, n) {
        const bytes = ctx.pictureBytes(file, n);
        return new TextDecoder("ibm866").decode(Uint8Array.from(bytes));
      },
    };
    try {
      if (name === "figures") await figures(ctx);
      else if (!SCENARIOS[name]) throw new Failure("no scenario " + name);
      else await SCENARIOS[name](ctx);
      if (name !== "figures") console.log("passed: " + name);
    } catch (e) {
      failed++;
      console.log("FAILED: " + name + ": " + (e instanceof Failure ? e.message : e.stack));
    } finally {
      for (const c of contexts) await c.close();
    }
  }
  await browser.close();
  server.close();
  return failed ? 1 : 0;
}

main().then(code => process.exit(code), e => {
  console.log("FAILED: " + e.stack);
  process.exit(1);
});

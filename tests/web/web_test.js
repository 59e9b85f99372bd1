#!/usr/bin/env node
// The browser version in a real headless Chromium (the distribution's),
// driven by playwright-core: the site served from this machine, keys typed
// as a player does, the canvas read back pixel by pixel against the game's
// own VGA font and colours, the storage kept across a reload.
//
//   node web_test.js --site build-web/site --font build-web/wasm/generated/vga_font.cpp [SCENARIO...]
//   node web_test.js --list
//   node web_test.js ... --screenshot docs/browser.png   (the winter menu)
//   node web_test.js ... --figures                      (web_* figures, "name: value unit")
//
// Exit status: 0 passed, 1 failed, 77 skipped (no Chromium).
"use strict";

const fs = require("fs");
const http = require("http");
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
    if (a === "--site" || a === "--font" || a === "--screenshot") args[a.slice(2)] = path.resolve(argv[++i]);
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

// The site, served on a port of the loopback that the system picks.
function serve(site) {
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
    ".wasm": "application/wasm", ".data": "application/octet-stream" };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(site, name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store" });
    res.end(fs.readFileSync(file));
  });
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
    await this.page.waitForFunction(() => window.kelFirstFrameMs !== undefined, null, { timeout: TIMEOUT });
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

async function saveAs(p, name) {
  await p.keys("Escape");
  await p.waitFor("Стопудово хочешь выйти?");
  await p.keys("1");
  await p.waitFor("для сохранения игры:");
  await p.type(name);
  await p.keys("Enter");
  await p.page.waitForFunction(() => document.body.dataset.game === "ended" && document.body.dataset.storage === "saved",
    null, { timeout: TIMEOUT });
}

const SCENARIOS = {
  async english_edition_follows_the_browser_and_its_switch(ctx) {
    const p = await ctx.player({ locale: "en-GB" });
    await p.open();
    const page = async () => p.page.evaluate(() => [document.documentElement.lang,
      document.querySelector("#files summary").textContent, document.getElementById("new-game").textContent]);
    check(JSON.stringify(await page()) === JSON.stringify(["en", "Saved games", "New game"]),
      "the page of an English browser reads " + JSON.stringify(await page()));
    await p.keys("Space");
    await p.waitFor("previously saved game?");
    await p.checkText(48, 10, "Want to load a", DARK_GREY, LIGHT_GREY);
    await p.keys("0");
    await p.waitFor("ESC - Quit the game");
    await p.keys("F1");
    await p.waitFor("1 - Intelligence");
    await p.keys("1");
    await p.waitFor("Our crowd:");
    for (const t of ["Folks - 20ppl.", "Land - 30ha.", "Weed - 30t.", "Cash - 0 bottles"])
      check((await p.text()).includes(t), "the report lacks " + t + ":\n" + await p.text());
    check(!/[\u0400-\u04ff]/.test(await p.text()), "a Cyrillic letter on the English screen:\n" + await p.text());
    // The switch: the page at once, the game from its next screen on.
    await p.page.click('#edition button[data-lang="ru"]');
    check(JSON.stringify(await page()) === JSON.stringify(["ru", "Сохранённые игры", "Новая игра"]),
      "the page after the switch reads " + JSON.stringify(await page()));
    await p.keys("Space");
    await p.waitFor("1 - Разведданные");
    // Remembered: the English browser's page opens in Russian again.
    await p.open();
    check((await page())[0] === "ru", "the switch was not remembered");
    await p.keys("Space");
    await p.waitFor("ранее сохраненную игру?");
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
    check(said.split("\n").includes("Игра сохранена в файл /play/web1.sav"), "the end panel says " + JSON.stringify(said));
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
    await p.page.waitForFunction(() => window.kelFirstFrameMs !== undefined, null, { timeout: TIMEOUT });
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
    // The canvas is drawn at a whole number of device pixels per VGA pixel.
    const box = await p.page.evaluate(() => {
      const c = document.getElementById("screen");
      return [c.getBoundingClientRect().width, window.devicePixelRatio];
    });
    const scale = box[0] * box[1] / 720;
    check(Math.abs(scale - Math.round(scale)) < 1e-6, "the canvas is scaled by " + scale);
    p.clean();
  },
};

async function figures(ctx) {
  const p = await ctx.player();
  const cdp = await p.page.context().newCDPSession(p.page);
  await cdp.send("Performance.enable");
  await p.open();
  const first = await p.page.evaluate(() => window.kelFirstFrameMs);
  await p.page.waitForTimeout(1000);
  const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find(m => m.name === "TaskDuration").value;
  const t0 = Date.now(), b0 = await busy();
  await p.page.waitForTimeout(5000);
  const share = (await busy() - b0) / ((Date.now() - t0) / 1000) * 100;
  let bytes = 0, gzipBytes = 0;
  for (const name of fs.readdirSync(ctx.args.site)) {
    const data = fs.readFileSync(path.join(ctx.args.site, name));
    bytes += data.length;
    gzipBytes += zlib.gzipSync(data, { level: 9 }).length;
  }
  console.log(`web_first_screen_ms: ${first.toFixed(0)} ms`);
  console.log(`web_main_thread_busy_percent_key_wait: ${share.toFixed(2)} %`);
  console.log(`web_site_bytes: ${bytes} bytes`);
  console.log(`web_site_gzip_bytes: ${gzipBytes} bytes`);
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
      async player(options) {
        // A Russian browser unless a scenario says otherwise: the page
        // follows the browser's language.
        const c = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 },
          locale: "ru-RU", ...options });
        contexts.push(c);
        return new Player(await c.newPage(), font, origin);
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

#!/usr/bin/env node
// The browser game served by the world hall of fame's own server
// (kelvoran-hall, with a SQLite hall in a scratch folder), in headless
// Chromium driven by playwright-core: a reign played into the hall of fame
// in the page, sent from the end panel, its world place shown; /hall lists
// it (and passes axe-core's checks); its watch link plays it back.
//
//   node world_hall_test.js --hall BIN --site build-web/site --data data
//
// Exit status: 0 passed, 1 failed, 77 skipped (no Chromium).
"use strict";

const child = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");

const SKIP = 77;
const TIMEOUT = 20000;
const CHROMIUM = process.env.KELVORAN_CHROMIUM || "/usr/bin/chromium";

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}

function args() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i++) out[argv[i].replace(/^--/, "")] = path.resolve(argv[++i]);
  return out;
}

function freePort() {
  return new Promise(resolve => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function startHall(a, scratch) {
  const port = await freePort();
  const log = fs.openSync(path.join(scratch, "server.log"), "a");
  const server = child.spawn(a.hall, ["serve", "--db", path.join(scratch, "hall.sqlite"), "--listen",
    "127.0.0.1:" + port, "--site", a.site, "--data", a.data, "--quiet"], { stdio: ["ignore", log, log] });
  const origin = "http://127.0.0.1:" + port;
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(origin + "/api/hall")).ok) return { server, origin };
    } catch (e) {}
    await new Promise(r => setTimeout(r, 50));
  }
  throw new Failure("the hall server does not answer: " + fs.readFileSync(path.join(scratch, "server.log"), "utf8"));
}

const screen = page => page.evaluate(() => document.getElementById("screen-text").textContent);

async function waitFor(page, text) {
  try {
    await page.waitForFunction(t => document.getElementById("screen-text").textContent.includes(t), text,
      { timeout: TIMEOUT });
  } catch (e) {
    throw new Failure(JSON.stringify(text) + " never appeared; the screen shows:\n" + await screen(page));
  }
}

async function keys(page, ...names) {
  for (const n of names) {
    await page.keyboard.press(n);
    await page.waitForTimeout(60);
  }
}

async function main() {
  const a = args();
  if (!fs.existsSync(CHROMIUM)) {
    console.log("skipped: no Chromium at " + CHROMIUM);
    return SKIP;
  }
  const { chromium } = require("playwright-core");
  const { AxeBuilder } = require("@axe-core/playwright");
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "kelvoran-world-hall-"));
  const { server, origin } = await startHall(a, scratch);
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox"] });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "ru-RU" });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", e => errors.push(e.message));
    await page.goto(origin + "/");
    await page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
    // A hall of fame that a new game's 20 people enter at place 9.
    const lines = [];
    [300, 250, 200, 150, 120, 100, 80, 60, 10, 5].forEach((people, i) =>
      lines.push("Ruler " + (i + 1), "(Derevnya)", String(people)));
    const scores = Buffer.from(lines.join("\r\n") + "\r\n", "latin1");
    await page.evaluate(async b => (await import("/game.js")).game.FS.writeFile("/play/scores", Uint8Array.from(b)),
      [...scores]);
    // A new game, quit at once, not saved: into the hall of fame.
    await keys(page, "Space");
    await waitFor(page, "ранее сохраненную игру?");
    await keys(page, "0");
    await waitFor(page, "ESC - Выход из игры");
    await keys(page, "Escape");
    await waitFor(page, "Стопудово хочешь выйти?");
    await keys(page, "1");
    await waitFor(page, "для сохранения игры:");
    await keys(page, "Enter");
    await page.waitForFunction(() => "/-\\|".includes(
      (document.getElementById("screen-text").textContent.split("\n")[10] || "")[26] || " "), null, { timeout: TIMEOUT });
    const name = "Web <i>";
    for (const ch of name) await keys(page, ch === " " ? "Space" : ch);
    await keys(page, "Enter");
    await waitFor(page, "=Лучшие правители=");
    await keys(page, "Space");
    await page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT });

    // The end panel offers the sending, saying what is sent; nothing is
    // sent before the player asks.
    check(await page.isVisible("#world-send"), "the end panel offers no sending");
    const offer = await page.textContent("#world");
    check(offer.includes("запись") && offer.includes("больше ничего"), "the offer does not say what is sent: " + offer);
    check((await (await fetch(origin + "/api/hall")).json()).entries.length === 0, "sent before the player asked");
    await page.click("#world-send");
    await page.waitForFunction(() => /Место в мировом зале славы: 1\./.test(document.getElementById("world-said").textContent),
      null, { timeout: TIMEOUT }).catch(async () => {
      throw new Failure("the end panel says " + JSON.stringify(await page.textContent("#world-said")));
    });
    const hall = (await (await fetch(origin + "/api/hall?edition=ru")).json()).entries;
    check(hall.length === 1 && hall[0].name === name && hall[0].people === 20 && hall[0].year === 1,
      "the world hall holds " + JSON.stringify(hall));
    check(errors.length === 0, "the page had errors: " + errors.join("; "));

    // /hall lists it, the name as text, and passes axe-core.
    await page.click("#world-link");
    await page.waitForURL(origin + "/hall");
    const row = await page.textContent("tbody tr");
    check(row.includes(name) && row.includes("20"), "/hall shows " + row);
    check(await page.locator("tbody i").count() === 0, "the name's tag became an element on /hall");
    const audit = await new AxeBuilder({ page }).analyze();
    check(audit.violations.length === 0, "/hall: " + audit.violations.map(v => v.id + " (" + v.impact + "): " +
      v.nodes.map(n => n.target.join(" ")).join(", ")).join("; "));

    // Its watch link plays the reign back in the page's player.
    await page.click("tbody a[href^='/?replay=']");
    await page.waitForURL(origin + "/?replay=" + hall[0].id);
    await waitFor(page, "=Лучшие правители=");
    await page.waitForFunction(() => document.body.dataset.game === "ended", null, { timeout: TIMEOUT });
    const report = await page.textContent("#end-report");
    check(/^quit, year 1, 20 people, hall of fame: place 9/.test(report), "the playback ends with " + report);
    check(!await page.isVisible("#world-send"), "a playback is offered for sending");
    // A link to no entry says so and starts a new game.
    await page.goto(origin + "/?replay=999");
    await page.waitForFunction(() => document.body.dataset.drawn === "yes", null, { timeout: TIMEOUT });
    check((await page.textContent("#status")).includes("нет"), "no word on a missing entry");
    check(errors.length === 0, "the page had errors: " + errors.join("; "));
    console.log("world_hall: passed");
    return 0;
  } finally {
    await browser.close();
    server.kill("SIGTERM");
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().then(code => process.exit(code), e => {
  console.log("FAILED: " + (e instanceof Failure ? e.message : e.stack));
  process.exit(1);
});

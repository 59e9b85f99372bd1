// The screen's size and the page's arrangement: the 80x25 screen as large
// as the room beside the page's title and controls allows, in the 720x400
// proportion of the VGA's text mode, or in 4:3 like a CRT when the player
// asks for it. A phone held upright shows the screen across its width with
// the keys below it; a touch screen held sideways shows it as high as the
// display with the keys beside it.
const VGA_WIDTH = 720, VGA_HEIGHT = 400, CRT_HEIGHT = 540, SCREEN_COLS = 80, SCREEN_ROWS = 25;
const CELL_WIDTH = VGA_WIDTH / SCREEN_COLS, CELL_HEIGHT = VGA_HEIGHT / SCREEN_ROWS;

// The screen's size in CSS pixels in a room (CSS pixels) at `ratio` device
// pixels a CSS pixel. In order of preference:
// - a whole number of device pixels per VGA pixel, when that fills at least
//   90 % of the largest size that fits;
// - a whole number of device pixels per character cell, when that fills at
//   least `least` of it: every cell is then drawn alike, with no column of
//   pixels doubled in one cell and not in its neighbour;
// - the largest size that fits.
export function fitScreen(roomWidth, roomHeight, ratio, crt, least) {
  const shownHeight = crt ? CRT_HEIGHT : VGA_HEIGHT;
  const fit = Math.max(0, Math.min(roomWidth / VGA_WIDTH, roomHeight / shownHeight));
  const device = fit * ratio;  // device pixels across a VGA pixel
  const whole = Math.floor(device);
  if (!crt && whole >= 1 && whole >= 0.9 * device)
    return { width: VGA_WIDTH * whole / ratio, height: VGA_HEIGHT * whole / ratio, kind: "whole" };
  const cellWidth = Math.floor(device * CELL_WIDTH);
  const exactCellHeight = device * CELL_HEIGHT * shownHeight / VGA_HEIGHT;
  const cellHeight = Math.min(Math.floor(exactCellHeight),
    Math.round(cellWidth * exactCellHeight / (device * CELL_WIDTH)));
  if (cellWidth >= 1 && cellHeight >= 1 && cellWidth >= least * device * CELL_WIDTH)
    return { width: SCREEN_COLS * cellWidth / ratio, height: SCREEN_ROWS * cellHeight / ratio, kind: "cells" };
  return { width: VGA_WIDTH * fit, height: shownHeight * fit, kind: "free" };
}

const PAGE_GAP = 8;     // between the page's parts, and around them on a large screen
const SIDE_WIDTH = 150; // the keys' column beside a screen held sideways

function isTouch() {
  return document.body.classList.contains("touch") || window.matchMedia("(pointer: coarse)").matches;
}

export function layOut() {
  const body = document.body;
  const canvas = document.getElementById("screen");
  const width = document.documentElement.clientWidth, height = window.innerHeight;
  const touch = isTouch();
  const portrait = height > width;
  const side = touch && !portrait;
  body.classList.toggle("touch", touch);
  body.classList.toggle("portrait", portrait);
  body.classList.toggle("side", side);
  const crt = body.classList.contains("crt");
  const ratio = window.devicePixelRatio || 1;
  let roomWidth, roomHeight;
  // The height an element takes (none when it is not shown).
  const shown = id => document.getElementById(id).offsetHeight;
  if (side) {
    roomWidth = width - SIDE_WIDTH;
    // The letters below the screen, never over it.
    roomHeight = height - shown("letters");
  } else {
    const pad = portrait ? 0 : PAGE_GAP;
    roomWidth = width - 2 * pad;
    // Above the screen the title (below it on a phone held upright); below
    // it what the page says (the end of a game), and on a desktop the row of
    // the page's own controls, all kept in view with the whole screen.
    const below = ["playback-status", "status", "storage-status", "ended", "failed"].map(shown).filter(h => h > 0);
    roomHeight = height - pad - (portrait ? 0 : document.getElementById("top").offsetHeight + PAGE_GAP) -
      below.reduce((sum, h) => sum + h + PAGE_GAP, 0) -
      (touch ? 0 : document.getElementById("bar").offsetHeight + PAGE_GAP);
  }
  const size = fitScreen(roomWidth, roomHeight, ratio, crt, portrait ? 0.95 : 0.9);
  canvas.style.width = size.width + "px";
  canvas.style.height = size.height + "px";
  // Centred at a whole CSS pixel (a whole number of device pixels, which a
  // fraction of a CSS pixel often is not), so that the cells stay alike.
  const box = document.getElementById("screen-box");
  box.style.paddingLeft = Math.max(0, Math.floor((roomWidth - size.width) / 2)) + "px";
  box.style.width = roomWidth + "px";
  canvas.dataset.fit = size.kind;
  document.documentElement.style.setProperty("--screen-height", size.height + "px");
}

// The CRT's shape, kept for the next visit; the page laid out anew at
// every change of the window's size or of the phone's orientation.
export function setUpLayout() {
  const crt = document.getElementById("crt");
  let kept = false;
  try {
    kept = window.localStorage.getItem("kelvoran-crt") === "1";
  } catch (e) {
    // Storage refused (a private window): the shape stays the VGA's.
  }
  crt.checked = kept;
  document.body.classList.toggle("crt", kept);
  crt.addEventListener("change", () => {
    document.body.classList.toggle("crt", crt.checked);
    try {
      window.localStorage.setItem("kelvoran-crt", crt.checked ? "1" : "0");
    } catch (e) {
      // Not kept; the shape holds for this visit.
    }
    layOut();
  });
  window.addEventListener("resize", layOut);
  // What stands beside the screen changes its room: laid out anew.
  const watched = new ResizeObserver(() => layOut());
  for (const id of ["top", "bar", "playback-status", "status", "storage-status", "ended", "failed", "letters"])
    watched.observe(document.getElementById(id));
  // Sideways, the page's title and controls open from one button.
  const more = document.getElementById("more-toggle");
  more.addEventListener("click", () => {
    const open = !document.body.classList.contains("more-open");
    document.body.classList.toggle("more-open", open);
    more.setAttribute("aria-expanded", String(open));
  });
  window.addEventListener("orientationchange", layOut);
  // The first touch makes a touch screen of a page that could not tell.
  window.addEventListener("touchstart", () => {
    if (!document.body.classList.contains("touch")) {
      document.body.classList.add("touch");
      layOut();
    }
  }, { passive: true });
  layOut();
}

// The PC's codes of the browser's key presses, and the queue of keys the
// game reads (src/frontends/web/web_backend.cpp takes them from there).
import { game } from "./game.js";

let accepting = false;

// Keys reach the game only while one is played.
export function acceptKeys(on) {
  accepting = on;
  if (!on) game.kelKeys.length = 0;
}

// Called at each key the game is given.
export const typed = { onKey: () => {} };

export function pushKeys(codes) {
  if (!accepting) return;
  typed.onKey();
  game.kelKeys.push(...codes);
  if (game.kelWake) game.kelWake();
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
export function pcCodes(e) {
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
    const code = game._kel_cp866_of(k.codePointAt(0));
    return code >= 32 ? [code] : null;
  }
  return null;
}

// The keys of a text, as the game reads typed characters; a character
// without a code page 866 byte is left out, a line break is Enter.
export function typeText(text) {
  if (!game._kel_cp866_of) return;
  const codes = [];
  for (const ch of text) {
    if (ch === "\n") {
      codes.push(13);
      continue;
    }
    const code = game._kel_cp866_of(ch.codePointAt(0));
    if (code >= 32) codes.push(code);
  }
  if (codes.length) pushKeys(codes);
}

// The PC's codes of the browser's key presses, and the queue of keys the
// game reads (src/frontends/web/web_backend.cpp takes them from there).
import { game, withText } from "./game.js";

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

// The PC codes of a key press, from the game's one keyboard table, or null
// for one the game never sees. AltGr types a character of its own.
export function pcCodes(e) {
  if (e.metaKey) return null;
  const altGr = e.getModifierState && e.getModifierState("AltGraph");
  const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey && !altGr ? 2 : 0) | (e.altKey && !altGr ? 4 : 0);
  const packed = withText(e.key, p => game._kel_pc_key(p, mods));
  return packed < 0 ? null : packed >= 256 ? [0, packed - 256] : [packed];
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

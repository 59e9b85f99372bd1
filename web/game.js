// The game's WebAssembly module as the page's other modules see it: one
// object, the Emscripten module itself once kelvoran.js has started it
// (page.js does). The game's side (src/frontends/web/web_backend.cpp)
// reads the keys from `kelKeys`, wakes through `kelWake`, draws through
// `kelDraw` and hands the screen's text to `kelScreenText`; the modules
// set those. Everything the runtime exports (FS, ccall, the game's own
// functions as _kel_*) appears on it once the runtime stands.
export const game = {
  kelKeys: [],
  kelWake: null,
  kelStop: false,
  noInitialRun: true,
  print: text => console.log(text),
  printErr: text => console.warn(text),
};

// Whether the runtime stands (the game's functions can be called).
export const ready = () => Boolean(game.calledRun);

// Calls one of the game's functions with byte arrays as (pointer, size)
// pairs and returns what it returns. Not through ccall: that would wait
// for the game, paused at a key, and take over the promise of its end.
export function ask(fn, ...arrays) {
  const pointers = arrays.map(a => {
    const p = game._malloc(a.length + 1);
    game.HEAPU8.set(a, p);
    return p;
  });
  try {
    return fn(...pointers.flatMap((p, i) => [p, arrays[i].length]));
  } finally {
    for (const p of pointers) game._free(p);
  }
}

// The bytes of the game's last answer (kel_answer) of that size, null for none.
export function answer(size) {
  const p = game._kel_answer();
  return size > 0 ? game.HEAPU8.slice(p, p + size) : null;
}

// A text handed to the game as a NUL-ended UTF-8 string for the call.
export function withText(text, fn) {
  const bytes = new TextEncoder().encode(text + "\0");
  const p = game._malloc(bytes.length);
  game.HEAPU8.set(bytes, p);
  try {
    return fn(p);
  } finally {
    game._free(p);
  }
}

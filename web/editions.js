// The data of the editions other than the Russian one, which the game packs
// with itself: each is a file of the site (edition-XX.pack, made by
// tools/web-app-files: a line of JSON listing [name, size], then the bytes),
// fetched when that edition is first played and put into /pack/XX, where
// the game reads it.
import { game } from "./game.js";

const PACK = "/pack";
const loading = new Map();  // code -> the promise of its files

// Resolves once the edition's data are in the game's folder; rejects when
// they cannot be fetched (offline before the edition was ever played).
export function editionData(code) {
  if (code === "ru" || !/^[a-z]{2,3}$/.test(code)) return Promise.resolve();
  if (!loading.has(code)) {
    const promise = (async () => {
      const response = await fetch("edition-" + code + ".pack");
      if (!response.ok) throw new Error("edition-" + code + ".pack: HTTP " + response.status);
      const bytes = new Uint8Array(await response.arrayBuffer());
      const end = bytes.indexOf(10);
      const index = JSON.parse(new TextDecoder().decode(bytes.subarray(0, end)));
      const dir = PACK + "/" + code;
      try {
        game.FS.mkdir(dir);
      } catch (e) {
        // There already: filled anew.
      }
      let at = end + 1;
      for (const [name, size] of index) {
        if (typeof name !== "string" || name.includes("/") || name.startsWith(".") || !(size >= 0) ||
            at + size > bytes.length)
          throw new Error("edition-" + code + ".pack is damaged");
        game.FS.writeFile(dir + "/" + name, bytes.subarray(at, at + size));
        at += size;
      }
    })();
    loading.set(code, promise);
    promise.catch(() => loading.delete(code));
  }
  return loading.get(code);
}

// The edition a recording was played in (its second line), "ru" when it names none.
export function editionOfRecording(bytes) {
  const head = new TextDecoder("latin1").decode(bytes.subarray(0, 200)).split("\n");
  const m = /^edition ([a-z]{2,3})$/.exec(head[1] || "");
  return m ? m[1] : "ru";
}

// The world hall of fame, when the page came from a hall server
// (kelvoran-hall, which serves the site too): a world entry played back
// from a link to the page (?replay=ID), and at the end of a reign that
// entered the hall of fame the offer to send its recording there, saying
// first what is sent; the world place once it is in. A page from any other
// server finds no hall and shows none of this.
import { game } from "./game.js";
import { show } from "./texts.js";

let found = null;

// Whether the page's server answers as a world hall of fame does.
function hallServer() {
  found ??= fetch("/api/hall?limit=1", { cache: "no-store" })
    .then(async r => r.ok && (r.headers.get("content-type") || "").startsWith("application/json") &&
      Array.isArray((await r.json()).entries))
    .catch(() => false);
  return found;
}

const box = () => document.getElementById("world");
const said = () => document.getElementById("world-said");
let offered = "";  // the recording offered for sending

export const worldHall = {
  // The recording of the world entry the page's address names, written
  // into the game's memory: its path, or "" (no link, no such entry).
  async replayFromLink(statusLine) {
    const id = new URLSearchParams(location.search).get("replay");
    if (!id) return "";
    if (!/^\d{1,18}$/.test(id) || !(await hallServer())) {
      show(statusLine, "Такой записи в мировом зале славы нет.");
      return "";
    }
    try {
      const r = await fetch("/api/reigns/" + id + ".rec");
      if (!r.ok) throw new Error(String(r.status));
      const path = "/play/.world-" + id + ".rec";
      game.FS.writeFile(path, new Uint8Array(await r.arrayBuffer()));
      return path;
    } catch (e) {
      show(statusLine, "Такой записи в мировом зале славы нет.");
      return "";
    }
  },

  // At the end of a game played (not played back): the offer to send its
  // recording, when the reign entered the hall of fame.
  async ended(recording, famePlace) {
    box().hidden = true;
    offered = "";
    if (!recording || famePlace < 1 || !(await hallServer())) return;
    offered = recording;
    show(said(), "");
    document.getElementById("world-send").hidden = false;
    document.getElementById("world-send").disabled = false;
    box().hidden = false;
  },

  hide() {
    box().hidden = true;
    offered = "";
  },
};

document.getElementById("world-send").addEventListener("click", async () => {
  if (!offered) return;
  const button = document.getElementById("world-send");
  button.disabled = true;
  show(said(), "Отправляется…");
  let text;
  try {
    text = game.FS.readFile(offered);
  } catch (e) {
    show(said(), "Записи этого правления нет.");
    return;
  }
  try {
    const r = await fetch("/api/reigns", { method: "POST", body: text, headers: { "Content-Type": "text/plain" } });
    const answer = await r.json().catch(() => ({}));
    if (r.status === 201 || r.status === 200) {
      button.hidden = true;
      show(said(), "Место в мировом зале славы: {0}.", answer.place);
      const link = document.getElementById("world-link");
      link.href = "/hall";
      link.hidden = false;
    } else if (r.status === 429) {
      button.disabled = false;
      show(said(), "Слишком много отправлено отсюда; попробуйте через {0} с.", r.headers.get("Retry-After") || "60");
    } else {
      show(said(), "Мировой зал славы не принял правление: {0}", answer.message || String(r.status));
    }
  } catch (e) {
    button.disabled = false;
    show(said(), "Сервер не отвечает; попробуйте ещё раз.");
  }
});

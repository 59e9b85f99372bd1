// The installed app's offline play: the service worker (sw.js) keeps the
// files of one version of the site once the page has been opened, so that
// the game starts with no network afterwards. A new site served makes a new
// worker, which takes over once it has kept all its files; the game being
// played goes on with the files it has, and the next start uses the new
// ones. An earlier version stays reachable under ./v/VERSION/.
import { show } from "./texts.js";

// Under ./v/VERSION/ the page is an earlier version, served by the worker
// of the site's root.
export const earlierVersion = /\/v\/[0-9a-f]{16}\/$/.test(new URL(".", location.href).pathname);
export const siteRoot = earlierVersion ? new URL("../../", location.href).href : new URL(".", location.href).href;

// A first visit waits this long for the worker, then plays from the network.
const PATIENCE_MS = 30000;

// Resolves once the page may start: { updating: true } when the worker
// could not keep the site because its files are of two versions.
export async function keepSite() {
  if (!("serviceWorker" in navigator) || earlierVersion) return {};
  const worker = navigator.serviceWorker;
  const controlled = Boolean(worker.controller);
  worker.addEventListener("controllerchange", () => {
    // The first worker of a first visit is no update.
    if (!controlled) return;
    document.body.dataset.update = "ready";
    const status = document.getElementById("status");
    if (!status.textContent) show(status, "Игра обновлена: новая версия — со следующего запуска");
  });
  let registration;
  try {
    registration = await worker.register(siteRoot + "sw.js", { updateViaCache: "none" });
  } catch (error) {
    document.body.dataset.offline = "failed";
    console.warn("kelvoran: no offline play", error);
    return {};
  }
  document.body.dataset.offline = "registered";
  worker.ready.then(() => { document.body.dataset.offline = "ready"; });
  if (controlled) return {};
  worker.startMessages();
  return new Promise(resolve => {
    const timer = setTimeout(() => resolve({}), PATIENCE_MS);
    const done = result => {
      clearTimeout(timer);
      resolve(result);
    };
    worker.addEventListener("controllerchange", () => done({}));
    worker.addEventListener("message", e => {
      if (e.data && e.data.kind === "install-failed") {
        console.warn("kelvoran: the site was not kept:", e.data.reason);
        document.body.dataset.offline = "failed";
        done({ updating: e.data.wrongFile });
      }
    });
    // A worker that ends up redundant without a word (storage refused).
    const installing = registration.installing || registration.waiting;
    if (installing) {
      installing.addEventListener("statechange", () => {
        if (installing.state === "redundant" && !worker.controller) setTimeout(() => done({}), 200);
      });
    }
  });
}

// Tells the worker that this version started a game (it keeps it as the
// one to fall back on), and asks it for an earlier version that did.
export function startedHere() {
  if (navigator.serviceWorker && navigator.serviceWorker.controller)
    navigator.serviceWorker.controller.postMessage({ kind: "started" });
}

export function earlierWorkingVersion() {
  const worker = navigator.serviceWorker;
  if (!worker || !worker.controller) return Promise.resolve(null);
  return new Promise(resolve => {
    const timer = setTimeout(() => resolve(null), 3000);
    worker.addEventListener("message", function answer(e) {
      if (!e.data || e.data.kind !== "fallback") return;
      worker.removeEventListener("message", answer);
      clearTimeout(timer);
      resolve(e.data.version);
    });
    worker.controller.postMessage({ kind: "fallback" });
  });
}

// The installed app's offline play: the service worker (sw.js) keeps the
// site's files once the page has been opened, so that the game starts with
// no network afterwards. A new site served makes a new worker, which takes
// over at once; the game being played goes on with the files it has, and
// the next start uses the new ones.
import { show } from "./texts.js";

export function registerWorker() {
  if (!("serviceWorker" in navigator)) return;
  const controlled = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    // The first worker of a first visit is no update.
    if (!controlled) return;
    document.body.dataset.update = "ready";
    const status = document.getElementById("status");
    if (!status.textContent) show(status, "Игра обновлена: новая версия — со следующего запуска");
  });
  const register = () => navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).then(
    () => {
      document.body.dataset.offline = "registered";
      return navigator.serviceWorker.ready.then(() => { document.body.dataset.offline = "ready"; });
    },
    error => {
      document.body.dataset.offline = "failed";
      console.warn("kelvoran: no offline play", error);
    });
  if (document.readyState === "complete") register();
  else window.addEventListener("load", register);
}

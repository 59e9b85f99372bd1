// The page's start: its texts, then the service worker (offline.js), then
// the game (page.js). On a first visit the game waits until the worker has
// kept every file of the site, so that it is fetched from the server once
// and the files the game starts from are one version's; a site caught in
// the middle of its update is said to be so, and tried again.
import { keepSite } from "./offline.js";
import { loadTexts, show } from "./texts.js";

await loadTexts();
const kept = await keepSite();
if (kept.updating) {
  const status = document.getElementById("status");
  show(status, "Сайт сейчас обновляется, игра не запускается. Попробуйте через минуту.");
  const again = document.createElement("button");
  again.type = "button";
  show(again, "Попробовать снова");
  again.addEventListener("click", () => location.reload());
  status.after(again);
  document.body.dataset.game = "updating";
} else {
  await import("./page.js");
}

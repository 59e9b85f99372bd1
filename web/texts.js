// The page's own texts in the edition's language. Each is written in
// Russian where it is used (the page's HTML marks its texts with data-t,
// its labels with data-label; the scripts call t()), and that Russian text
// is its key in the catalogue, as the game's own texts are: the build turns
// po/LANG.po into texts.json, one table a language. An element keeps the
// key it shows, so a text set by a script follows the edition switch too.
// The language is the one chosen with the switch (remembered), else the
// browser's own when an edition speaks it, else Russian.
const LANG_KEY = "kelvoran-lang";
const SOURCE = "ru";

let tables = { [SOURCE]: {} };
let current = SOURCE;
const listeners = [];

// The texts of every edition, fetched once before the page is shown.
export async function loadTexts() {
  try {
    const response = await fetch("texts.json");
    if (response.ok) tables = { ...(await response.json()), [SOURCE]: {} };
  } catch (e) {
    console.warn("kelvoran: the page's texts are shown in Russian", e);
  }
  current = chosen();
}

export const languages = () => Object.keys(tables).sort((a, b) => (a === SOURCE ? -1 : b === SOURCE ? 1 : a < b ? -1 : 1));
export const language = () => current;

function chosen() {
  let stored = null;
  try {
    stored = localStorage.getItem(LANG_KEY);
  } catch (e) {}
  if (tables[stored]) return stored;
  const browser = (navigator.language || "").toLowerCase().split(/[-_]/)[0];
  return tables[browser] ? browser : SOURCE;
}

// The text in the page's language, its {0}, {1}… replaced by the values.
export function t(text, ...values) {
  const shown = (tables[current] || {})[text] || text;
  return shown.replace(/\{(\d+)\}/g, (all, n) => (n < values.length ? String(values[n]) : all));
}

// Shows a text in an element, kept to be shown anew in another language;
// an empty key empties it.
export function show(element, text, ...values) {
  if (!text) {
    delete element.dataset.t;
    delete element.dataset.values;
    element.textContent = "";
    return;
  }
  element.dataset.t = text;
  if (values.length) element.dataset.values = JSON.stringify(values);
  else delete element.dataset.values;
  element.textContent = t(text, ...values);
}

// Every marked text and label of the page in the language in use.
export function showLanguage() {
  document.documentElement.lang = current;
  for (const e of document.querySelectorAll("[data-t]"))
    e.textContent = t(e.dataset.t, ...(e.dataset.values ? JSON.parse(e.dataset.values) : []));
  for (const e of document.querySelectorAll("[data-label]")) e.setAttribute("aria-label", t(e.dataset.label));
  for (const l of listeners) l(current);
}

// The page in that language (kept for the next visit unless `remember` is false).
export function setLanguage(lang, remember = true) {
  if (!tables[lang] || lang === current) return false;
  current = lang;
  try {
    if (remember) localStorage.setItem(LANG_KEY, lang);
  } catch (e) {}
  showLanguage();
  return true;
}

// Called with the language at every switch.
export function onLanguage(listener) {
  listeners.push(listener);
}

// The page's texts marked as they stand in the HTML (data-t="" takes the
// element's own text as its key, blanks made one).
export function markTexts() {
  for (const e of document.querySelectorAll("[data-t]"))
    if (!e.dataset.t) e.dataset.t = e.textContent.trim().replace(/\s+/g, " ");
}

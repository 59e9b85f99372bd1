// Typing on a touch screen: the edition's letters as keys on the page, and
// the phone's own keyboard, brought up by a tap on the screen through an
// input field whose text goes to the game as the keys it types (the same
// code page 866 bytes as any character typed on a keyboard).
import { pcCodes, pushKeys, typeText } from "./keys.js";
import { onLanguage, t } from "./texts.js";

// ---------------------------------------------------------- the letters

export function setUpLetters(side) {
  // The letters of the edition's names, a row each, from the catalogue.
  // No ё: the game's text fields take the code page's letters up to я only.
  const ROWS = () => [t("йцукенгшщзхъ"), t("фывапролджэ"), t("ячсмитьбю")];
  const letters = document.getElementById("letters");
  const toggle = document.getElementById("letters-toggle");
  const shiftKey = document.createElement("button");
  shiftKey.type = "button";
  shiftKey.textContent = "⇧";
  shiftKey.dataset.label = "Заглавная буква";
  shiftKey.setAttribute("aria-pressed", "false");
  const letterKeys = [];
  function lay() {
    const rows = ROWS();
    letterKeys.length = 0;
    letters.replaceChildren();
    rows.forEach((row, n) => {
      const line = document.createElement("div");
      if (n === rows.length - 1) line.append(shiftKey);
      for (const ch of row) {
        const b = document.createElement("button");
        b.type = "button";
        b.textContent = ch;
        b.dataset.letter = ch;
        letterKeys.push(b);
        line.append(b);
      }
      letters.append(line);
    });
  }
  // The page's switch lays the keys of the other edition.
  onLanguage(() => {
    lay();
    setCapital(false);
  });
  lay();

  let capital = false;
  function setCapital(on) {
    capital = on;
    shiftKey.setAttribute("aria-pressed", String(on));
    for (const b of letterKeys) b.textContent = on ? b.dataset.letter.toUpperCase() : b.dataset.letter;
  }
  function showLetters(shown) {
    letters.hidden = !shown;
    toggle.setAttribute("aria-expanded", String(shown));
  }

  letters.addEventListener("click", e => {
    const b = e.target.closest("button");
    if (!b) return;
    if (b === shiftKey) {
      setCapital(!capital);
      return;
    }
    typeText(b.textContent);
    // One capital, as the shift of a phone's keyboard gives.
    if (capital) setCapital(false);
  });
  toggle.addEventListener("click", () => showLetters(letters.hidden));
  // Shown at first where there is room for them below the screen.
  showLetters(!side);
}

// ------------------------------------------------ the phone's keyboard

export function setUpPhoneKeyboard() {
  const input = document.createElement("input");
  input.id = "type-in";
  input.type = "text";
  input.autocomplete = "off";
  input.spellcheck = false;
  input.setAttribute("autocapitalize", "off");
  input.setAttribute("autocorrect", "off");
  input.setAttribute("enterkeyhint", "enter");
  input.tabIndex = -1;  // focused by a tap on the screen, not on the way through the page
  input.dataset.label = "Текст для игры";
  document.getElementById("screen-box").append(input);

  // One character is kept in the field, so that a backspace with nothing
  // typed still comes as a deletion from the phone's keyboards, which send
  // no key codes of their own.
  const KEPT = " ";
  function reset() {
    input.value = KEPT;
    input.setSelectionRange(KEPT.length, KEPT.length);
  }
  function take() {
    const value = input.value;
    if (value.startsWith(KEPT)) {
      typeText(value.slice(KEPT.length));
    } else {
      pushKeys([8]);
      typeText(value);
    }
    reset();
  }
  reset();
  // A word being composed (a phone's suggestions) goes when it is done.
  input.addEventListener("input", e => {
    if (!e.isComposing) take();
  });
  input.addEventListener("compositionend", take);
  // Keys that type no character come as keys: Enter, Esc, Backspace, the
  // function and arrow keys of a keyboard, the phone's own Enter.
  input.addEventListener("keydown", e => {
    if (e.isComposing || e.key === "Unidentified" || e.key === "Process" || e.key === "Tab") return;
    if (e.key.length === 1 && !e.ctrlKey) return;
    const codes = pcCodes(e);
    if (codes || /^F\d+$/.test(e.key)) e.preventDefault();
    if (codes) pushKeys(codes);
  });

  function bringUp() {
    reset();
    input.focus({ preventScroll: true });
  }
  // On the click that ends a tap: the tap's own mouse events would take the
  // focus back to the screen after any earlier moment.
  const screen = document.getElementById("screen");
  let tapped = false;
  screen.addEventListener("pointerdown", e => { tapped = e.pointerType === "touch" || e.pointerType === "pen"; });
  screen.addEventListener("click", () => {
    if (tapped) bringUp();
  });
  document.getElementById("phone-keyboard").addEventListener("click", bringUp);
}

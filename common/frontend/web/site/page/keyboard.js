// The keyboard: a text field over the screen, so that a tap raises a phone's on-screen keyboard.
// Keys pressed are typed as they come (printable keys, Enter, Backspace, Esc, the print-screen
// keys); text that arrives in any other way (an input method's composition, an input event of any
// kind, a paste, a drop) follows one rule: the committed text is typed once, its first line, at
// most what the machine's line takes. A line break in it is not pressed as Enter: the answer is
// checked and entered by hand.

// The key codes of the text's first line, printable characters only, at most `most` of them.
// Only the head of a long text is looked at.
export function committedKeys(text, most) {
  const codes = [];
  if (!text) return codes;
  const head = text.length > most * 4 ? text.slice(0, most * 4) : text;
  for (let i = 0; i < head.length && codes.length < most; ++i) {
    const c = head.charCodeAt(i);
    if (c === 10 || c === 13) break;
    if (c >= 32 && c <= 126) codes.push(c);
  }
  return codes;
}

// `target`: type(codes) types keys, printScreen() presses the print-screen key, lineLength() is
// what the machine's line takes, active() whether a session takes keys.
export function attachKeyboard(field, target) {
  const namedKeys = { Enter: 13, Backspace: 8, Escape: 27 };
  // F12 is the machine's print-screen key, which browsers take for their developer tools
  // unless the page keeps it; F2 is a key that browsers leave to the page.
  const printKeys = new Set(["F12", "F2"]);
  let composing = false;

  const commit = (text) => {
    const codes = committedKeys(text, target.lineLength());
    if (codes.length) target.type(codes);
  };
  // Whatever text stands in the field once nothing is being composed is committed, once: the
  // field is emptied as it is taken.
  const takeField = () => {
    if (composing || !field.value) return;
    const text = field.value;
    field.value = "";
    commit(text);
  };

  window.addEventListener("keydown", (e) => {
    if (!printKeys.has(e.key)) return;
    e.preventDefault();
    if (target.active() && !e.repeat) target.printScreen();
  }, true);

  field.addEventListener("keydown", (e) => {
    if (!target.active() || printKeys.has(e.key)) return;
    if (e.isComposing || composing || e.keyCode === 229) return; // the input method's
    if (e.ctrlKey || e.metaKey || e.altKey) return; // copy, paste and the browser's own keys
    if (e.key in namedKeys) {
      e.preventDefault();
      target.type([namedKeys[e.key]]);
    } else if (e.key.length === 1) {
      e.preventDefault();
      commit(e.key);
    }
  });

  field.addEventListener("compositionstart", () => {
    composing = true;
  });
  field.addEventListener("compositionend", () => {
    composing = false;
    takeField();
  });

  field.addEventListener("beforeinput", (e) => {
    const type = e.inputType || "";
    // A composition is the input method's until it is committed.
    if (e.isComposing || composing || type === "insertCompositionText") return;
    if (!e.cancelable) return; // it lands in the field, and is taken from there
    e.preventDefault();
    if (!target.active()) return;
    if (type === "deleteContentBackward") {
      target.type([8]);
    } else if (type === "insertLineBreak" || type === "insertParagraph") {
      target.type([13]);
    } else if (type.startsWith("insert")) {
      const data = e.data !== null && e.data !== undefined ? e.data
        : e.dataTransfer ? e.dataTransfer.getData("text/plain") : "";
      commit(data);
    }
  });
  field.addEventListener("input", () => {
    if (!target.active()) {
      if (!composing) field.value = "";
      return;
    }
    takeField();
  });
  field.addEventListener("paste", (e) => {
    e.preventDefault();
    if (target.active()) commit(e.clipboardData ? e.clipboardData.getData("text/plain") : "");
  });
  field.addEventListener("drop", (e) => {
    e.preventDefault();
    if (target.active()) commit(e.dataTransfer ? e.dataTransfer.getData("text/plain") : "");
  });
  field.addEventListener("dragover", (e) => e.preventDefault());

  return { commit };
}

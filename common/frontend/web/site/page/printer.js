// The printer panel: each line as it is printed, the latest lines only (the downloads keep all).
// Control bytes take no room on the paper and are not shown; nor is the byte after an ESC, which
// belongs to the printer's command (ESC @ is the reset). A form feed shows as a rule.

const kPanelLines = 2000;

export function makePrinterPanel(element, onFirstLine) {
  let line = null;
  let escape = false;
  let any = false;
  const panel = {};

  function newLine(text) {
    line = document.createElement("div");
    line.textContent = text;
    element.append(line);
    if (element.childElementCount > kPanelLines) element.firstElementChild.remove();
  }

  panel.printed = (bytes) => {
    let text = "";
    const flush = () => {
      if (!text) return;
      if (!line) newLine("");
      line.textContent += text;
      text = "";
    };
    for (const byte of bytes) {
      if (escape) {
        escape = false;
        continue;
      }
      if (byte === 27) {
        escape = true;
      } else if (byte === 10) {
        flush();
        if (!line) newLine("");
        line = null;
      } else if (byte === 12) {
        flush();
        newLine("\u2014\u2014 new page \u2014\u2014");
        line = null;
      } else if (byte >= 32 && byte <= 126) {
        text += String.fromCharCode(byte);
      }
    }
    flush();
    if (!any && element.childElementCount) {
      any = true;
      onFirstLine();
    }
    element.scrollTop = element.scrollHeight;
  };

  panel.clear = () => {
    element.textContent = "";
    line = null;
    escape = false;
  };
  return panel;
}

// The panels beside the screen (below it on a narrow or upright window), each a tab. A panel is
// declared in index.html (a section with data-panel and data-title) and stays out of sight until
// it has something to show; the tab row appears with the first panel shown.
import { drawDrawing } from "./drawing.js";

export function makePanels(aside, tabs) {
  const panels = new Map();
  let chosen = null;

  for (const section of aside.querySelectorAll("section[data-panel]")) {
    const name = section.dataset.panel;
    const tab = document.createElement("button");
    tab.type = "button";
    tab.setAttribute("role", "tab");
    tab.id = "tab-" + name;
    tab.textContent = section.dataset.title;
    tab.hidden = true;
    section.setAttribute("role", "tabpanel");
    section.setAttribute("aria-labelledby", tab.id);
    section.hidden = true;
    tab.addEventListener("click", () => choose(name));
    tabs.append(tab);
    panels.set(name, { section, tab, shown: false });
  }

  function choose(name) {
    chosen = name;
    for (const [n, p] of panels) {
      p.section.hidden = n !== name;
      p.tab.setAttribute("aria-selected", n === name ? "true" : "false");
    }
  }

  // Brings a panel into sight (chosen, when it is the first).
  function show(name) {
    const p = panels.get(name);
    if (!p || p.shown) return;
    p.shown = true;
    p.tab.hidden = false;
    aside.hidden = false;
    if (!chosen) choose(name);
  }

  return { show, choose, get shown() { return [...panels].filter(([, p]) => p.shown).map(([n]) => n); } };
}

// The panel `name` showing the drawing the program publishes as the document `doc` (rangecalc's
// range plot; common/devices/drawing.h as JSON), replayed on its canvas by drawing.js while the
// panel is in sight and again whenever the canvas changes size; brought into sight with the first
// drawing. A withdrawn drawing (the document null: a new calculation under way) leaves `note`.
export function makeDrawingPanel(panels, name, doc, note) {
  const section = document.getElementById(name);
  const canvas = document.createElement("canvas");
  const said = document.createElement("p");
  canvas.id = name + "-canvas";
  section.append(canvas, said);
  let session = null;
  let drawing = null;
  const redraw = () => drawing && !section.hidden && drawDrawing(canvas, drawing);
  new ResizeObserver(redraw).observe(canvas);
  new MutationObserver(redraw).observe(section, { attributes: true, attributeFilter: ["hidden"] });
  const show = (d) => {
    drawing = d;
    canvas.hidden = !d;
    said.textContent = d ? "" : note;
    if (d) panels.show(name);
    redraw();
  };
  return {
    activate(s) {
      session = s;
      show(null);
    },
    published(s, n, text) {
      if (s === session && n === doc) show(JSON.parse(text));
    },
    get drawing() {
      return drawing;
    },
  };
}

// zdesign's engineering panels: Match (the solver linked into the program's module, solving the
// load of the session or a typed one, and building the chosen network in the dialog), Quality (the
// design report's numbers and the VSWR and return-loss plot) and Chart (the Smith chart at full
// resolution, read under the pointer, with zoom). The program publishes the report and the two
// drawings as JSON (zdesign/documents.h, common/devices/drawing.h).
import { drawDrawing, plotX, plotY } from "./drawing.js";

const el = (tag, props, ...children) => {
  const e = Object.assign(document.createElement(tag), props || {});
  e.append(...children);
  return e;
};
const fmt = (v, digits) => (v === null || v === undefined ? "\u221e" : Number(v).toFixed(digits));
const complex = (r, x, unit) =>
  fmt(r, 2) + (x < 0 ? " \u2212 j" : " + j") + fmt(Math.abs(x), 2) + " " + unit;
const TOPOLOGIES = ["l", "pi", "t", "stub", "qw", "l2"];
const SECTION_MENU = "WHAT IS YOUR CHOICE (1-15)";

export function attachBench(host) {
  const sections = {
    match: document.getElementById("match"),
    quality: document.getElementById("quality"),
    chart: document.getElementById("chart"),
  };
  let report = null;
  let session = null; // the session whose documents are shown
  const drawings = {};

  // ---- Match -----------------------------------------------------------------------------

  const field = (id, label, size, placeholder) => {
    const input = el("input", { id, type: "text", size, placeholder, spellcheck: false });
    return [el("label", { htmlFor: id }, label, " ", input), input];
  };
  const [zLabel, zInput] = field("match-z", "or R,X", 9, "25,-30");
  const [atLabel, atInput] = field("match-at", "at MHz", 10, "146");
  const [bandLabel, bandInput] = field("match-band", "band", 10, "144:148");
  const [z0Label, z0Input] = field("match-z0", "z0", 4, "50");
  const [qLabel, qInput] = field("match-q", "Q", 4, "");
  const topologies = TOPOLOGIES.map((t) =>
    el("input", { type: "checkbox", checked: true, value: t, id: "match-topology-" + t }));
  const values = el("select", { id: "match-values" },
    ...["exact", "E12", "E24", "E48", "E96"].map((v) => el("option", { value: v }, v)));
  const solve = el("button", { type: "button", id: "match-solve" }, "Solve");
  const loadName = el("span", { id: "match-load" });
  const said = el("p", { id: "match-said", className: "said" });
  const table = el("table", { id: "match-table" });
  sections.match.append(
    el("div", { className: "fields" }, el("span", {}, "load: "), loadName, " ", zLabel, " ",
      atLabel, " ", bandLabel, " ", z0Label, " ", qLabel),
    el("div", { className: "fields" }, ...topologies.flatMap((box) =>
      [el("label", {}, box, box.value), " "]), values, " ", solve),
    said, table);

  // The solver runs in a worker of its own (match_worker.js), one question at a time.
  let worker = null;
  const ask = (args, load) => host.compiled.then((compiled) => new Promise((resolve, reject) => {
    if (!worker) worker = new Worker("page/match_worker.js");
    worker.onmessage = (e) => resolve(JSON.parse(e.data));
    worker.onerror = (e) => {
      worker = null;
      reject(new Error(e.message || "the solver failed"));
    };
    worker.postMessage({ compiled, args, load: load && { name: load.name, bytes: load.bytes } });
  }));

  let answer = null; // the last answer and what it was asked
  function loadOfSession() {
    const a = host.active();
    return a && a.from.load ? a.from.load : null;
  }
  function showLoad() {
    const load = loadOfSession();
    loadName.textContent = load ? load.name : "none opened";
  }

  async function runSolve() {
    const load = zInput.value.trim() ? null : loadOfSession();
    const args = [];
    if (load) args.push("--load", "/match/" + load.name);
    else args.push("--z", zInput.value.trim());
    if (atInput.value.trim()) args.push("--at", atInput.value.trim());
    if (load && bandInput.value.trim()) args.push("--band", bandInput.value.trim());
    if (z0Input.value.trim()) args.push("--z0", z0Input.value.trim());
    if (qInput.value.trim()) args.push("--q", qInput.value.trim());
    const chosen = topologies.filter((b) => b.checked).map((b) => b.value);
    if (chosen.length && chosen.length < TOPOLOGIES.length) args.push("--topology", chosen.join(","));
    if (values.value !== "exact") args.push("--values", values.value);
    said.textContent = "Solving\u2026";
    table.textContent = "";
    solve.disabled = true;
    let result;
    try {
      result = await ask(args.join("\n"), load);
    } finally {
      solve.disabled = false;
    }
    answer = { result, load, at: atInput.value.trim(), z0: z0Input.value.trim() || "50" };
    showAnswer();
  }
  solve.addEventListener("click", () => runSolve().catch((e) => { said.textContent = String(e); }));

  function showAnswer() {
    const { result } = answer;
    said.textContent = result.status ? "zmatch: " + result.error : result.error;
    table.textContent = "";
    if (result.status) return;
    const solved = result.solutions.filter((s) => s.rank !== null);
    table.append(el("tr", {}, ...["#", "topology", "at MHz", "VSWR", "band", "Q", "sections", ""]
      .map((h) => el("th", {}, h))));
    for (const s of result.solutions) {
      if (s.rank === null) {
        table.append(el("tr", { className: "none" }, el("td", {}), el("td", {}, s.topology),
          el("td", { colSpan: 6 }, s.no_solution)));
        continue;
      }
      const build = el("button", { type: "button", id: "match-build-" + s.rank }, "Build");
      build.addEventListener("click", () => buildSolution(s.rank));
      table.append(el("tr", { className: "solution" },
        el("td", {}, String(s.rank)), el("td", {}, s.topology),
        el("td", {}, s.tuned ? "tuned" : fmt(s.exact_at_mhz, 3)),
        el("td", {}, s.vswr.map((v) => fmt(v.vswr, 3)).join(" ")),
        el("td", {}, s.band_vswr === null ? "" : fmt(s.band_vswr, 3)),
        el("td", {}, s.loaded_q === null || s.loaded_q === undefined ? "" : fmt(s.loaded_q, 2)),
        el("td", {}, s.sections.map((x) => x.text).join(" / ")), el("td", {}, build)));
    }
    if (!solved.length) said.textContent += " No solution.";
  }

  // At the section menu of a design of the same load, with nothing kept, the sections are typed
  // in; otherwise a new session starts from the solution's keys.
  function buildSolution(rank) {
    const { result, load, at, z0 } = answer;
    const a = host.active();
    const sameLoad = load ? a && a.from.load === load && (a.from.loadAt || "") === at : false;
    const atMenu = a && !a.ended && !a.dead && host.text().includes(SECTION_MENU);
    const fresh = report && report.network.length === 0 && Number(report.z0) === Number(z0);
    if (sameLoad && atMenu && fresh) {
      a.type([...new TextEncoder().encode(result.section_keys[rank - 1])].map((c) => (c === 10 ? 13 : c)));
      host.focus();
      return;
    }
    const keys = new TextEncoder().encode(result.keys[rank - 1]);
    host.start(load ? { keys, load, loadAt: at } : { keys }, "Build solution " + rank + " in a new session?");
  }

  // ---- Quality ---------------------------------------------------------------------------

  const qualityTable = el("table", { id: "quality-table" });
  const bandLines = el("div", { id: "quality-band" });
  const plotCanvas = el("canvas", { id: "quality-plot" });
  sections.quality.append(qualityTable, bandLines, plotCanvas);

  function showQuality() {
    qualityTable.textContent = "";
    qualityTable.append(el("tr", {}, ...["MHz", "Z, ohms", "|\u0393|", "VSWR", "RL dB", "ML dB"]
      .map((h) => el("th", {}, h))));
    for (const p of report.points) {
      qualityTable.append(el("tr", {}, el("td", {}, fmt(p.f, 3)), el("td", {}, complex(p.z[0], p.z[1], "")),
        el("td", {}, fmt(p.gamma, 4)), el("td", { className: "vswr" }, fmt(p.vswr, 3)),
        el("td", {}, fmt(p.return_loss_db, 2)), el("td", {}, fmt(p.mismatch_loss_db, 3))));
    }
    bandLines.textContent = "";
    const q = report.band_quality;
    const ranges = (list) => list.length ? list.map(([lo, hi]) => fmt(lo, 3) + "\u2013" + fmt(hi, 3)).join(", ") : "none";
    bandLines.append(el("p", { id: "quality-network" }, "Network: " +
      (report.network.length ? report.network.join(" / ") : "the load alone") + (report.trial ? " (last on trial)" : "")));
    if (q) {
      bandLines.append(
        el("p", { id: "quality-worst" }, "Worst VSWR over the band: " +
          (q.worst_vswr === null ? "none" : fmt(q.worst_vswr, 3) + " at " + fmt(q.worst_at_mhz, 3) + " MHz")),
        el("p", {}, "VSWR \u2264 2: " + ranges(q.within_2) + " MHz; \u2264 1.5: " + ranges(q.within_1_5) + " MHz"));
    }
  }

  // ---- Chart -----------------------------------------------------------------------------

  const chartCanvas = el("canvas", { id: "chart-canvas" });
  const readout = el("div", { id: "chart-readout" }, "\u00a0");
  const zoomIn = el("button", { type: "button", id: "chart-zoom-in" }, "Zoom in");
  const zoomOut = el("button", { type: "button", id: "chart-zoom-out" }, "Zoom out");
  const whole = el("button", { type: "button", id: "chart-whole" }, "Whole chart");
  sections.chart.append(chartCanvas, readout, el("div", { className: "fields" }, zoomIn, " ", zoomOut, " ", whole));
  let view = null;
  let placed = null;
  const drawChart = () => {
    if (drawings.chart && !sections.chart.hidden) placed = drawDrawing(chartCanvas, drawings.chart, view);
  };
  const resetView = () => {
    view = drawings.chart ? { zoom: 1, x: drawings.chart.width / 2, y: drawings.chart.height / 2 } : null;
  };
  const zoomBy = (factor, x, y) => {
    if (!view) return;
    if (x !== undefined) {
      view.x = x + (view.x - x) / factor;
      view.y = y + (view.y - y) / factor;
    }
    view.zoom = Math.min(64, Math.max(1, view.zoom * factor));
    if (view.zoom === 1) resetView();
    drawChart();
  };
  // The page's point under a pointer event.
  const pagePoint = (e) => {
    const r = chartCanvas.getBoundingClientRect();
    const cx = ((e.clientX - r.left) * chartCanvas.width) / r.width;
    const cy = ((e.clientY - r.top) * chartCanvas.height) / r.height;
    return [(cx - placed.x0) / placed.scale, (cy - placed.y0) / placed.scale];
  };
  zoomIn.addEventListener("click", () => zoomBy(2));
  zoomOut.addEventListener("click", () => zoomBy(0.5));
  whole.addEventListener("click", () => { resetView(); drawChart(); });
  chartCanvas.addEventListener("wheel", (e) => {
    if (!placed) return;
    e.preventDefault();
    const [x, y] = pagePoint(e);
    zoomBy(e.deltaY < 0 ? 1.25 : 0.8, x, y);
  }, { passive: false });
  // Touch: two fingers pinch the chart about their midpoint, one finger drags a zoomed chart
  // (and reads it, as a mouse does by hovering). The fingers are held in client pixels, since
  // the page's point under them moves as the view does.
  const touches = new Map();
  const client = (e) => ({ clientX: e.clientX, clientY: e.clientY });
  const spread = () => {
    const [p, q] = [...touches.values()];
    const mid = { clientX: (p.clientX + q.clientX) / 2, clientY: (p.clientY + q.clientY) / 2 };
    return [Math.hypot(p.clientX - q.clientX, p.clientY - q.clientY), mid];
  };
  chartCanvas.addEventListener("pointerdown", (e) => {
    if (!placed || e.pointerType !== "touch") return;
    if (chartCanvas.setPointerCapture) chartCanvas.setPointerCapture(e.pointerId);
    touches.set(e.pointerId, client(e));
  });
  const lift = (e) => touches.delete(e.pointerId);
  chartCanvas.addEventListener("pointerup", lift);
  chartCanvas.addEventListener("pointercancel", lift);
  chartCanvas.addEventListener("pointermove", (e) => {
    if (!placed) return;
    if (touches.has(e.pointerId)) {
      if (touches.size === 2) {
        const [before, mid] = spread();
        touches.set(e.pointerId, client(e));
        const [after] = spread();
        const [x, y] = pagePoint(mid);
        if (before > 0 && after > 0) zoomBy(after / before, x, y);
        return;
      }
      if (touches.size === 1 && view && view.zoom > 1) {
        const [x0, y0] = pagePoint(touches.get(e.pointerId));
        const [x, y] = pagePoint(e);
        view.x -= x - x0;
        view.y -= y - y0;
        drawChart();
      }
      touches.set(e.pointerId, client(e));
    }
    if (!report) return;
    const [x, y] = pagePoint(e);
    readout.textContent = readingAt(x, y);
  });
  chartCanvas.addEventListener("pointerleave", () => { readout.textContent = "\u00a0"; });

  // What the chart shows at the page's point (x, y): Z, Y, Γ, VSWR and the band's nearest point.
  function readingAt(x, y) {
    const a = drawings.chart.areas[1];
    const gr = plotX(a, x);
    const gi = plotY(a, y);
    const mag = Math.hypot(gr, gi);
    if (mag > 1) return "Outside the chart (|\u0393| " + fmt(mag, 3) + ")";
    const z0 = report.z0;
    // Z = z0 (1 + Γ) / (1 - Γ)
    const dr = 1 - gr;
    const den = dr * dr + gi * gi;
    const zr = (z0 * ((1 + gr) * dr - gi * gi)) / den;
    const zx = (z0 * ((1 + gr) * gi + gi * dr)) / den;
    const zz = zr * zr + zx * zx;
    const vswr = mag < 1 ? (1 + mag) / (1 - mag) : null;
    let nearest = "";
    let best = Infinity;
    // The band through the network, or without a load file the design frequencies.
    const curve = report.band.length ? report.band : report.points.map((p) => [p.f, p.z[0], p.z[1]]);
    for (const [f, r, xx] of curve) {
      if (r === null) continue;
      const d = (r + z0) * (r + z0) + xx * xx;
      const br = ((r - z0) * (r + z0) + xx * xx) / d;
      const bi = (xx * (r + z0) - (r - z0) * xx) / d;
      const dist = (br - gr) ** 2 + (bi - gi) ** 2;
      if (dist < best) {
        best = dist;
        nearest = fmt(f, 3) + " MHz";
      }
    }
    return "Z " + complex(zr, zx, "\u03a9") + "   Y " + complex((1000 * zr) / zz, (-1000 * zx) / zz, "mS") +
      "   \u0393 " + fmt(mag, 4) + " \u2220 " + fmt((Math.atan2(gi, gr) * 180) / Math.PI, 1) + "\u00b0" +
      "   VSWR " + fmt(vswr, 3) + (nearest ? "   nearest " + nearest : "");
  }

  const redraw = () => {
    if (drawings.plot && !sections.quality.hidden) drawDrawing(plotCanvas, drawings.plot);
    drawChart();
  };
  new ResizeObserver(redraw).observe(sections.quality.parentElement);
  for (const s of [sections.quality, sections.chart]) {
    new MutationObserver(redraw).observe(s, { attributes: true, attributeFilter: ["hidden"] });
  }

  host.panels.show("match");
  showLoad();

  return {
    activate(s) {
      session = s;
      report = null;
      showLoad();
      atInput.value = s.from.loadAt || atInput.value;
    },
    published(s, name, text) {
      if (s !== session) return;
      const doc = JSON.parse(text);
      if (name === "report") {
        report = doc;
        showQuality();
        host.panels.show("quality");
        if (!atInput.value) atInput.value = report.points.map((p) => Number(p.f.toPrecision(7))).join(",");
        if (report.band.length && !bandInput.value) {
          bandInput.value = report.band[0][0] + ":" + report.band[report.band.length - 1][0];
        }
      } else {
        const first = !drawings[name];
        drawings[name] = doc;
        if (name === "chart") {
          if (first) resetView();
          host.panels.show("chart");
        }
        redraw();
      }
    },
    get report() {
      return report;
    },
    get drawings() {
      return drawings;
    },
    // Where the chart's page stands on its canvas: {scale, x0, y0}.
    placed: () => placed,
  };
}

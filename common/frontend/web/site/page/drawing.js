// A drawing the program published (common/devices/drawing.h, as JSON) replayed on a canvas as
// the native plot files' renderer (common/devices/graph_file.cpp) replays it on cairo: the page
// white, then each operation in order, its positions placed by its plot area. A view zooms the
// page about a point.
//
// Where cairo and the canvas differ, the canvas is made to do what cairo does: a stroke, a fill
// or a clip ends the path; an arc after NewSubPath starts a piece of its own, and otherwise joins
// the current point with a line; a text moves to its start and on by its width, as part of the
// path. Text is measured with measureText at the font size in use.

// The page's pixel of a point of area `a` (drawing.h's PlotArea), and back.
export const pageX = (a, x) =>
  a.page ? x : a.left + ((x - a.x_min) / (a.x_max - a.x_min)) * (a.right - a.left);
export const pageY = (a, y) =>
  a.page ? y : a.bottom - ((y - a.y_min) / (a.y_max - a.y_min)) * (a.bottom - a.top);
export const plotX = (a, px) =>
  a.page ? px : a.x_min + ((px - a.left) / (a.right - a.left)) * (a.x_max - a.x_min);
export const plotY = (a, py) =>
  a.page ? py : a.y_min + ((a.bottom - py) / (a.bottom - a.top)) * (a.y_max - a.y_min);

const colour = (c) => "rgb(" + c.map((v) => Math.round(v * 255)).join(",") + ")";
const FONT = "px 'DejaVu Sans', Verdana, sans-serif";
const finite = (p) => Number.isFinite(p[0]) && Number.isFinite(p[1]); // null: a break

// The canvas's context with the state cairo keeps and the canvas does not show: the font size in
// use (saved and restored with the rest) and whether the path has a current point.
class Replay {
  constructor(c, d) {
    this.c = c;
    this.d = d;
    this.size = 13;
    this.sizes = [];
    this.current = false;
    this.font(13);
  }

  x(area, p) {
    return pageX(this.d.areas[area], p[0]);
  }
  y(area, p) {
    return pageY(this.d.areas[area], p[1]);
  }
  font(size) {
    this.size = size;
    this.c.font = size + FONT;
  }
  colour(rgb) {
    this.c.fillStyle = this.c.strokeStyle = colour(rgb);
  }
  width(text) {
    return this.c.measureText(text).width;
  }
  widest(texts) {
    return texts.reduce((w, t) => Math.max(w, this.width(t)), 0);
  }
  moveTo(x, y) {
    this.c.moveTo(x, y);
    this.current = true;
  }
  // cairo ends the path with what it paints.
  done() {
    this.c.beginPath();
    this.current = false;
  }
  rectangle(x, y, w, h) {
    this.c.rect(x, y, w, h);
    this.current = true;
  }
  // `text` with its baseline at y, its start, middle or end at x; cairo's current point ends
  // after it.
  text(text, x, y, align) {
    const w = this.width(text);
    const left = align === "start" ? x : align === "centre" ? x - w / 2 : x - w;
    this.moveTo(left, y);
    this.c.fillText(text, left, y);
    this.moveTo(left + w, y);
  }

  set_colour(o) {
    this.colour(o.colour);
  }
  set_line_width(o) {
    this.c.lineWidth = o.width;
  }
  set_dash(o) {
    this.c.setLineDash(o.dash);
  }
  set_font_size(o) {
    this.font(o.size);
  }
  move_to(o) {
    this.moveTo(this.x(o.area, o.at), this.y(o.area, o.at));
  }
  line_to(o) {
    const x = this.x(o.area, o.at);
    const y = this.y(o.area, o.at);
    if (this.current) this.c.lineTo(x, y);
    else this.moveTo(x, y);
  }
  polyline(o) {
    let on = false;
    for (const p of o.points) {
      if (!finite(p)) {
        on = false;
        continue;
      }
      if (on) this.c.lineTo(this.x(o.area, p), this.y(o.area, p));
      else this.moveTo(this.x(o.area, p), this.y(o.area, p));
      on = true;
    }
  }
  rectangle_op(o) {
    let x = this.x(o.area, o.at);
    let w = o.width;
    if (o.fit.length) {
      const fit = this.widest(o.fit);
      x = o.align === "start" ? x : o.align === "centre" ? x - fit / 2 : x - fit;
      w = fit + o.width;
    }
    this.rectangle(x, this.y(o.area, o.at), w, o.height);
  }
  arc(o) {
    const x = this.x(o.area, o.centre);
    const y = this.y(o.area, o.centre);
    if (!this.current) {
      this.moveTo(x + o.radius * Math.cos(o.from), y + o.radius * Math.sin(o.from));
    }
    // cairo turns the end past the start; the canvas takes the angles modulo a turn.
    let to = o.to;
    while (to < o.from) to += 2 * Math.PI;
    this.c.arc(x, y, o.radius, o.from, to);
  }
  new_sub_path() {
    this.current = false;
  }
  close_path() {
    if (this.current) this.c.closePath();
  }
  stroke() {
    this.c.stroke();
    this.done();
  }
  fill() {
    this.c.fill("nonzero");
    this.done();
  }
  fill_preserve() {
    this.c.fill("nonzero");
  }
  clip() {
    this.c.clip("nonzero");
    this.done();
  }
  save() {
    this.c.save();
    this.sizes.push(this.size);
  }
  restore() {
    this.c.restore();
    if (this.sizes.length) this.size = this.sizes.pop();
  }
  translate(o) {
    this.c.translate(this.x(o.area, o.to), this.y(o.area, o.to));
  }
  rotate(o) {
    this.c.rotate(o.angle);
  }
  text_op(o) {
    this.text(o.text, this.x(o.area, o.at), this.y(o.area, o.at), o.align);
  }
  // drawing.h's rule: the corner asked for where the lines fit inside `within` less the margin,
  // else across from it, else beside it, else above or below it, else the one asked for.
  label(l) {
    const width = this.widest(l.lines);
    const height = l.line * l.lines.length;
    const [x, y] = l.at;
    const fits = (above, right) =>
      (right ? x + l.gap + width <= l.right - l.margin : x - l.gap - width >= l.left + l.margin) &&
      (above ? y - l.gap - height >= l.top + l.margin : y + l.gap + height <= l.bottom - l.margin);
    const wantsAbove = l.place.startsWith("above");
    const wantsRight = l.place.endsWith("right");
    const tries = [[wantsAbove, wantsRight], [!wantsAbove, !wantsRight], [wantsAbove, !wantsRight],
      [!wantsAbove, wantsRight]];
    const [above, right] = tries.find(([a, r]) => fits(a, r)) || [wantsAbove, wantsRight];
    let baseline = above ? y - l.gap - height + l.size : y + l.gap + l.size;
    const pad = 3;
    this.colour(l.paper);
    this.rectangle(right ? x + (l.gap - pad) : x - (l.gap + pad) - width, baseline - l.size - 1,
      width + 2 * pad, height + 2);
    this.fill();
    this.colour(l.ink);
    for (const line of l.lines) {
      this.text(line, right ? x + l.gap : x - l.gap, baseline, right ? "start" : "end");
      baseline += l.line;
    }
  }
  marker(m) {
    const x = this.x(m.area, m.at);
    const y = this.y(m.area, m.at);
    this.save();
    this.colour(m.colour);
    this.c.setLineDash([]);
    if (m.shape === "square") {
      this.rectangle(x - m.size / 2, y - m.size / 2, m.size, m.size);
      this.fill();
    } else {
      this.new_sub_path();
      this.arc({ area: 0, centre: [x, y], radius: m.size / 2, from: 0, to: 2 * Math.PI });
      if (m.shape === "ring") {
        this.c.lineWidth = 1.6;
        this.stroke();
      } else {
        this.fill();
      }
    }
    this.restore();
  }
}

// The operations by their names in the JSON, where a method's own name is taken.
const RENAMED = { rectangle: "rectangle_op", text: "text_op" };

// Draws `d` on `canvas`, `view` = {zoom, x, y}: the page's point (x, y) at the canvas's centre,
// `zoom` times the page's size; the canvas keeps the page's shape at its own width.
export function drawDrawing(canvas, d, view) {
  const ratio = window.devicePixelRatio || 1;
  const cssWidth = canvas.clientWidth || d.width;
  const w = Math.round(cssWidth * ratio);
  const h = Math.round((cssWidth * d.height * ratio) / d.width);
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  const c = canvas.getContext("2d");
  const fit = w / d.width;
  const v = view || { zoom: 1, x: d.width / 2, y: d.height / 2 };
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.fillStyle = "#fff";
  c.fillRect(0, 0, w, h);
  const s = fit * v.zoom;
  c.save();
  c.setTransform(s, 0, 0, s, w / 2 - v.x * s, h / 2 - v.y * s);
  // cairo's defaults.
  c.lineCap = "butt";
  c.lineJoin = "miter";
  c.miterLimit = 10;
  c.lineWidth = 2;
  c.setLineDash([]);
  c.fillStyle = c.strokeStyle = "#000";
  c.textAlign = "left";
  c.textBaseline = "alphabetic";
  c.beginPath();
  const r = new Replay(c, d);
  for (const o of d.ops) r[RENAMED[o.op] || o.op](o);
  c.restore();
  return { scale: s, x0: w / 2 - v.x * s, y0: h / 2 - v.y * s, ratio };
}

// A drawing the program published (common/devices/drawing.h, as JSON) drawn on a canvas, as the
// native plot files draw it: the page white, then each path, text and marker in order, placed by
// its plot area. A view zooms the page about a point.

// The page's pixel of a point of area `a` ([left, top, right, bottom, xMin, xMax, yMin, yMax]).
export const pageX = (a, x) => a[0] + ((x - a[4]) / (a[5] - a[4])) * (a[2] - a[0]);
export const pageY = (a, y) => a[3] - ((y - a[6]) / (a[7] - a[6])) * (a[3] - a[1]);
// The point of area `a` at a pixel of the page.
export const plotX = (a, px) => a[4] + ((px - a[0]) / (a[2] - a[0])) * (a[5] - a[4]);
export const plotY = (a, py) => a[6] + ((a[3] - py) / (a[3] - a[1])) * (a[7] - a[6]);

const colour = (c) => "rgb(" + c.map((v) => Math.round(v * 255)).join(",") + ")";
const FONT = "px 'DejaVu Sans', Verdana, sans-serif";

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
  c.setTransform(s, 0, 0, s, w / 2 - v.x * s, h / 2 - v.y * s);
  c.lineCap = "butt";
  c.lineJoin = "miter";
  for (const item of d.items) {
    const a = d.areas[item.area];
    c.save();
    if (item.kind === "path") {
      if (item.clip) {
        c.beginPath();
        c.rect(a[0], a[1], a[2] - a[0], a[3] - a[1]);
        c.clip();
      }
      c.strokeStyle = colour(item.colour);
      c.lineWidth = item.width;
      c.setLineDash(item.dash);
      c.beginPath();
      let on = false;
      for (const [x, y] of item.points) {
        if (x === null || y === null) {
          on = false;
          continue;
        }
        if (on) c.lineTo(pageX(a, x), pageY(a, y));
        else c.moveTo(pageX(a, x), pageY(a, y));
        on = true;
      }
      c.stroke();
    } else if (item.kind === "text") {
      c.translate(pageX(a, item.at[0]) + item.dx, pageY(a, item.at[1]) + item.dy);
      if (item.vertical) c.rotate(-Math.PI / 2);
      c.font = item.size + FONT;
      c.textAlign = item.align === "centre" ? "center" : item.align === "end" ? "right" : "left";
      c.textBaseline = "alphabetic";
      if (item.on_white) {
        const tw = c.measureText(item.text).width;
        const left = item.align === "start" ? 0 : item.align === "centre" ? -tw / 2 : -tw;
        c.fillStyle = "#fff";
        c.fillRect(left - 2, -item.size, tw + 4, item.size * 1.3);
      }
      c.fillStyle = colour(item.colour);
      c.fillText(item.text, 0, 0);
    } else {
      const x = pageX(a, item.at[0]);
      const y = pageY(a, item.at[1]);
      c.fillStyle = c.strokeStyle = colour(item.colour);
      c.beginPath();
      if (item.shape === "square") {
        c.fillRect(x - item.size / 2, y - item.size / 2, item.size, item.size);
      } else {
        c.arc(x, y, item.size / 2, 0, 2 * Math.PI);
        if (item.shape === "ring") {
          c.lineWidth = 1.6;
          c.stroke();
        } else {
          c.fill();
        }
      }
    }
    c.restore();
  }
  return { scale: s, x0: w / 2 - v.x * s, y0: h / 2 - v.y * s, ratio };
}

// The machine's screen on the page's canvas, drawn from its cells and bitmap in our own 8 x 8
// font: only the cells or the bands of bitmap rows that changed are drawn again. The image is the
// bitmap with its rows spread to a 4:3 picture, as the PNG dump spreads them; the canvas holds it
// at a whole multiple of the device's pixels (crisp) and is shown at the size that fills its
// room, which the browser scales nearest-neighbour in between.

// Colours 0..15 of the text screen: black, blue, green, cyan, red, magenta, brown, white, then
// their bright forms. The graphics screen is white on black, as the PNG dump.
const kPalette = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
  [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];
// The largest canvas side the page asks the browser for, in device pixels: browsers draw
// canvases up to 16,384 pixels a side and fewer in all; a screen wider than this is scaled up.
const kCanvasMost = 8192;

const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const word = ([r, g, b]) =>
  (littleEndian ? (255 << 24) | (b << 16) | (g << 8) | r : (r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
const kColours = Uint32Array.from(kPalette, word);
const kWhite = word([255, 255, 255]);
const kBlack = word([0, 0, 0]);

export function makeScreen(canvas, stage, cursor) {
  const screen = {
    scale: 1, // device pixels per image pixel in the canvas itself
    shown: 1, // device pixels per image pixel as the canvas is shown
    graphics: -1, // nothing drawn yet
    cursorAt: [1, 1],
    measures: null,
  };
  const context = canvas.getContext("2d", { alpha: false });
  const source = document.createElement("canvas"); // the image at 1:1, scaled onto the canvas
  const sourceContext = source.getContext("2d");
  let width = 0;
  let height = 0;
  let rows = 0;
  let cols = 0;
  let bitmapRows = 0;
  let rowBytes = 0; // a bitmap row's bytes: eight pixels to a byte, the leftmost in the top bit
  let image = null;
  let pixels = null;
  let rowStart = null;
  let cells = null;
  let bitmap = null;
  const glyphs = new Uint8Array(95 * 8);
  const emptyGlyph = new Uint8Array(128); // codes whose glyph has no pixel set

  // The machine's measures and font, from the program when it starts.
  screen.start = (measures, glyphBytes) => {
    if (!screen.measures || measures.width !== width || measures.height !== bitmapRows ||
        measures.rows !== rows || measures.cols !== cols) {
      screen.measures = measures;
      ({ width, rows, cols } = measures);
      bitmapRows = measures.height;
      rowBytes = width / 8;
      height = (width * 3) / 4;
      image = new ImageData(width, height);
      pixels = new Uint32Array(image.data.buffer);
      source.width = width;
      source.height = height;
      cells = new Uint8Array(rows * cols * 3);
      bitmap = new Uint8Array(rowBytes * bitmapRows);
      // The first image row of each bitmap row (and the height after the last): image row y
      // shows bitmap row floor(y * rows / height), as in the PNG dump.
      rowStart = new Int32Array(bitmapRows + 1);
      for (let s = 0; s <= bitmapRows; ++s) rowStart[s] = Math.ceil((s * height) / bitmapRows);
      // Sized to the room once the page is laid out (the resize observer's first call): asking
      // for the room's size now would lay the page out before the first screen.
      canvas.width = width * screen.scale;
      canvas.height = height * screen.scale;
      if (sized) screen.fit();
    }
    glyphs.set(glyphBytes);
    for (let code = 0; code < 128; ++code) {
      const g = code >= 32 && code <= 126 ? (code - 32) * 8 : -1;
      let bits = 0;
      for (let row = 0; g >= 0 && row < 8; ++row) bits |= glyphs[g + row];
      emptyGlyph[code] = bits === 0 ? 1 : 0;
    }
    screen.graphics = -1;
  };

  function paintCell(r, c, code, fg, bg) {
    const g = code >= 32 && code <= 126 ? (code - 32) * 8 : -1;
    const ink = kColours[fg & 15]; // blinking colours (16 and above) are shown steady
    const paper = kColours[bg & 15];
    for (let gy = 0; gy < 8; ++gy) {
      const bits = g < 0 ? 0 : glyphs[g + gy];
      const s = r * 8 + gy;
      for (let y = rowStart[s]; y < rowStart[s + 1]; ++y) {
        const i = y * width + c * 8;
        if (bits === 0) {
          pixels.fill(paper, i, i + 8);
        } else {
          for (let gx = 0; gx < 8; ++gx) pixels[i + gx] = bits & (0x80 >> gx) ? ink : paper;
        }
      }
    }
  }

  // Image columns x0..x1 of bitmap rows s0..s1 from the packed bitmap: each bitmap row onto
  // its first image row, then copied onto the others that show it.
  function paintBitmap(s0, s1, x0, x1) {
    for (let s = s0; s < s1; ++s) {
      const row = s * rowBytes;
      const y0 = rowStart[s];
      if (y0 >= rowStart[s + 1]) continue;
      const i = y0 * width;
      for (let x = x0; x < x1; ++x) {
        pixels[i + x] = (bitmap[row + (x >> 3)] << (x & 7)) & 0x80 ? kWhite : kBlack;
      }
      for (let y = y0 + 1; y < rowStart[s + 1]; ++y) pixels.copyWithin(y * width + x0, i + x0, i + x1);
    }
  }

  // Copies image columns x0..x1 of bitmap rows s0..s1 onto the canvas.
  function blit(s0, s1, x0, x1) {
    const y0 = rowStart[s0];
    const h = rowStart[s1] - y0;
    const w = x1 - x0;
    const k = screen.scale;
    sourceContext.putImageData(image, 0, 0, x0, y0, w, h);
    context.drawImage(source, x0, y0, w, h, x0 * k, y0 * k, w * k, h * k);
  }

  // The screen as large as its room lets it be, 4:3: the canvas at the largest whole multiple
  // of device pixels not over the room (at least 1, at most what the browser draws), shown at
  // the room's size. The whole image is drawn again at the new size.
  screen.fit = () => {
    if (!width) return;
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = stage.clientWidth;
    const roomHeight = stage.clientHeight;
    const fits = Math.min((roomWidth * ratio) / width, (roomHeight * ratio) / height);
    const most = Math.max(1, Math.floor(kCanvasMost / width));
    const k = Math.min(most, Math.max(1, Math.floor(fits + 1e-9)));
    const shown = fits > 0 ? fits : 1;
    screen.scale = k;
    screen.shown = shown;
    if (canvas.width !== width * k || canvas.height !== height * k) {
      canvas.width = width * k;
      canvas.height = height * k;
    }
    // At a whole multiple the canvas is shown pixel for pixel; in between, from whole device
    // pixels at the room's corner.
    const cssWidth = (Math.abs(shown - k) < 1e-9 ? width * k : Math.floor(width * shown)) / ratio;
    const cssHeight = (cssWidth * height) / width;
    canvas.style.width = cssWidth + "px";
    canvas.style.height = cssHeight + "px";
    canvas.style.left = Math.max(0, Math.floor(((roomWidth - cssWidth) / 2) * ratio)) / ratio + "px";
    canvas.style.top = Math.max(0, Math.floor(((roomHeight - cssHeight) / 2) * ratio)) / ratio + "px";
    context.imageSmoothingEnabled = false;
    sourceContext.putImageData(image, 0, 0);
    context.drawImage(source, 0, 0, width, height, 0, 0, width * k, height * k);
    screen.placeCursor();
  };

  screen.placeCursor = () => {
    if (!width) return;
    const [row, col] = screen.cursorAt;
    const r = Math.min(Math.max(row, 1), rows) - 1;
    const c = Math.min(Math.max(col, 1), cols) - 1;
    const unit = canvas.clientWidth / width; // CSS pixels per image pixel
    const top = rowStart[r * 8 + 7];
    const style = cursor.style;
    style.left = canvas.offsetLeft + c * 8 * unit + "px";
    style.top = canvas.offsetTop + top * unit + "px";
    style.width = 8 * unit + "px";
    style.height = (rowStart[r * 8 + 8] - top) * unit + "px";
  };

  // Draws what changed since the last screen: text cells row by row, or the bitmap in bands of
  // eight rows, from the machine's own memory; a new screen (the first, or a change of mode)
  // whole.
  screen.draw = (heap, cellsAt, bitmapAt, graphics) => {
    const now = heap.subarray(cellsAt, cellsAt + cells.length);
    const full = graphics !== screen.graphics;
    screen.graphics = graphics;
    if (!graphics && full) {
      // The whole screen: black paper, then the cells that show anything on it, in one copy.
      pixels.fill(kColours[0]);
      for (let i = 0, cell = 0; cell < rows * cols; ++cell, i += 3) {
        if ((now[i + 2] & 15) === 0 && (now[i] >= 128 || emptyGlyph[now[i]])) continue;
        paintCell((cell / cols) | 0, cell % cols, now[i], now[i + 1], now[i + 2]);
      }
      blit(0, bitmapRows, 0, width);
    } else if (!graphics) {
      for (let r = 0; r < rows; ++r) {
        let first = -1;
        let last = -1;
        for (let c = 0, i = r * cols * 3; c < cols; ++c, i += 3) {
          if (now[i] !== cells[i] || now[i + 1] !== cells[i + 1] || now[i + 2] !== cells[i + 2]) {
            if (first < 0) first = c;
            last = c;
          }
        }
        if (first < 0) continue;
        for (let c = first, i = (r * cols + first) * 3; c <= last; ++c, i += 3) {
          paintCell(r, c, now[i], now[i + 1], now[i + 2]);
        }
        blit(r * 8, r * 8 + 8, first * 8, (last + 1) * 8);
      }
    } else {
      const bits = heap.subarray(bitmapAt, bitmapAt + bitmap.length);
      for (let band = 0; band < bitmapRows / 8; ++band) {
        let first = full ? 0 : -1;
        let last = full ? width - 1 : -1;
        if (!full) {
          // Eight pixels a byte: a byte's changed pixels are the bits set in old ^ new, the top
          // one leftmost.
          for (let i = band * 8 * rowBytes, end = i + 8 * rowBytes; i < end; ++i) {
            const d = bits[i] ^ bitmap[i];
            if (d !== 0) {
              const x = (i % rowBytes) * 8;
              const left = x + Math.clz32(d) - 24;
              const right = x + Math.clz32(d & -d) - 24;
              if (first < 0 || left < first) first = left;
              if (right > last) last = right;
            }
          }
        }
        if (first < 0) continue;
        const at = band * 8 * rowBytes;
        bitmap.set(bits.subarray(at, at + 8 * rowBytes), at);
        paintBitmap(band * 8, band * 8 + 8, first, last + 1);
        blit(band * 8, band * 8 + 8, first, last + 1);
      }
    }
    cells.set(now);
  };

  let sized = false;
  new ResizeObserver(() => {
    sized = true;
    screen.fit();
  }).observe(stage);
  return screen;
}

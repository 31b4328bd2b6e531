// Drawings rendered by cairo, each operation as the cairo calls it names. Page coordinates are
// pixels, y downwards; the SVG file is the same page in px.
#include "common/devices/graph_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <variant>

#include "common/devices/cairo_calls.h"

namespace basrt {

namespace {

// A drawing context with the calls of cairo that take it, by the names cairo gives them.
class Canvas {
 public:
  Canvas(const CairoCalls& calls, cairo_surface_t* surface)
      : api(calls), cr_(calls.cairo_create(surface)) {}
  ~Canvas() { api.cairo_destroy(cr_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

#define RADIOCALC_CANVAS_CALL(name)        \
  template <class... Args>                 \
  auto name(Args... args) {                \
    return api.cairo_##name(cr_, args...); \
  }
  RADIOCALC_CANVAS_CALL(arc)
  RADIOCALC_CANVAS_CALL(clip)
  RADIOCALC_CANVAS_CALL(close_path)
  RADIOCALC_CANVAS_CALL(fill)
  RADIOCALC_CANVAS_CALL(fill_preserve)
  RADIOCALC_CANVAS_CALL(line_to)
  RADIOCALC_CANVAS_CALL(move_to)
  RADIOCALC_CANVAS_CALL(new_sub_path)
  RADIOCALC_CANVAS_CALL(paint)
  RADIOCALC_CANVAS_CALL(rectangle)
  RADIOCALC_CANVAS_CALL(restore)
  RADIOCALC_CANVAS_CALL(rotate)
  RADIOCALC_CANVAS_CALL(save)
  RADIOCALC_CANVAS_CALL(set_dash)
  RADIOCALC_CANVAS_CALL(set_font_face)
  RADIOCALC_CANVAS_CALL(set_font_options)
  RADIOCALC_CANVAS_CALL(set_font_size)
  RADIOCALC_CANVAS_CALL(set_line_width)
  RADIOCALC_CANVAS_CALL(set_source_rgb)
  RADIOCALC_CANVAS_CALL(show_text)
  RADIOCALC_CANVAS_CALL(status)
  RADIOCALC_CANVAS_CALL(stroke)
  RADIOCALC_CANVAS_CALL(text_extents)
  RADIOCALC_CANVAS_CALL(translate)
#undef RADIOCALC_CANVAS_CALL

  const CairoCalls& api;

 private:
  cairo_t* cr_;
};

// The font face of the one font file, loaded by its path and nothing else: no configuration of
// the system or the user changes which font or how it is drawn. nullptr when it cannot be made.
class Face {
 public:
  explicit Face(const CairoCalls& api) : api_(api) {
    FcPattern* pattern = api.FcPatternCreate();
    if (pattern == nullptr) return;
    api.FcPatternAddString(
        pattern, FC_FILE, reinterpret_cast<const FcChar8*>(RADIOCALC_GRAPH_FONT));
    api.FcPatternAddInteger(pattern, FC_INDEX, 0);
    face_ = api.cairo_ft_font_face_create_for_pattern(pattern);
    api.FcPatternDestroy(pattern);
  }
  ~Face() {
    if (face_ != nullptr) api_.cairo_font_face_destroy(face_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  cairo_font_face_t* get() const { return face_; }

 private:
  const CairoCalls& api_;
  cairo_font_face_t* face_ = nullptr;
};

void use_font(Canvas& cr, cairo_font_face_t* face) {
  const CairoCalls& api = cr.api;
  cr.set_font_face(face);
  cairo_font_options_t* options = api.cairo_font_options_create();
  api.cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  api.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  api.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  api.cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cr.set_font_options(options);
  api.cairo_font_options_destroy(options);
}

double text_width(Canvas& cr, const std::string& text) {
  cairo_text_extents_t e{};
  cr.text_extents(text.c_str(), &e);
  return e.x_advance;
}

// `text` with its baseline at y, its left end, middle or right end at x.
void show_text(Canvas& cr, const std::string& text, double x, double y, TextAlign align) {
  const double w = text_width(cr, text);
  const double left = align == TextAlign::kStart    ? x
                      : align == TextAlign::kCentre ? x - w / 2
                                                    : x - w;
  cr.move_to(left, y);
  cr.show_text(text.c_str());
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string font_file_fault() {
  struct stat st {};
  if (::stat(RADIOCALC_GRAPH_FONT, &st) != 0) {
    return std::string("font file ") + RADIOCALC_GRAPH_FONT + ": " + std::strerror(errno);
  }
  return "";
}

// Draws on `surface` with `paint` and tells cairo's first complaint, if any.
template <class Paint>
std::string draw_on(const CairoCalls& api, cairo_surface_t* surface, Paint paint) {
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  {
    Canvas cr(api, surface);
    paint(cr);
    status = cr.status();
  }
  api.cairo_surface_flush(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = api.cairo_surface_status(surface);
  return status == CAIRO_STATUS_SUCCESS ? "" : api.cairo_status_to_string(status);
}

// cairo names an SVG document's drawing groups after its surfaces, which it numbers across the
// whole process ("surface4" for the fourth surface made): numbered here again by their order in
// the document, so that a document does not depend on what was drawn before it.
std::string renumber_surfaces(const std::string& svg) {
  static constexpr std::string_view kName = "surface";
  std::map<std::string, std::string> renamed;
  std::string out;
  size_t at = 0;
  for (size_t found; (found = svg.find(kName, at)) != std::string::npos;) {
    size_t end = found + kName.size();
    while (end < svg.size() && std::isdigit(static_cast<unsigned char>(svg[end]))) ++end;
    out.append(svg, at, end - at);
    if (end > found + kName.size()) {
      const std::string number = svg.substr(found + kName.size(), end - found - kName.size());
      auto [it, added] = renamed.emplace(number, std::to_string(renamed.size() + 1));
      out.resize(out.size() - number.size());
      out += it->second;
    }
    at = end;
  }
  out.append(svg, at, std::string::npos);
  return out;
}

void put_be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void put_chunk(const CairoCalls& api, std::string& png, const char* type, const std::string& data) {
  put_be32(png, static_cast<uint32_t>(data.size()));
  const size_t typed_at = png.size();
  png.append(type, 4);
  png += data;
  const auto* typed = reinterpret_cast<const Bytef*>(png.data() + typed_at);
  put_be32(png, static_cast<uint32_t>(api.crc32(0, typed, static_cast<uInt>(4 + data.size()))));
}

// Deflating the pixels is nearly all a PNG page costs. cairo's own writer leaves it to libpng's
// defaults, every filter tried on every row and zlib's level 6: 18 ms of processor time for the
// worked link's page (54,877 bytes). Measured on that page: the rows unfiltered at level 3 take
// 2.2 ms (55,882 bytes); level 1 saves 0.15 ms more for 59,715 bytes, level 4 costs 3.6 ms for
// 52,272, and the sub or up filter only makes the file larger (the page is flat colour with
// anti-aliased edges, which deflate's matches already take).
constexpr int kPngFilter = 0;  // none
constexpr int kPngLevel = 3;

// The page as a PNG file of 8-bit RGB with the white background chunk cairo's writer adds: the
// same pixels as cairo's own PNG. "" with `why` set when zlib fails.
std::string page_png(const CairoCalls& api, cairo_surface_t* surface, size_t page_width,
                     size_t page_height, std::string& why) {
  const unsigned char* data = api.cairo_image_surface_get_data(surface);
  const int stride = api.cairo_image_surface_get_stride(surface);
  const size_t width_px = page_width;
  const size_t height_px = page_height;
  // Each row behind its filter byte, the pixels as R, G, B from cairo's native-endian words of
  // 0x00RRGGBB.
  std::string rows(height_px * (1 + 3 * width_px), '\0');
  char* out = rows.data();
  for (size_t y = 0; y < height_px; ++y) {
    *out++ = kPngFilter;
    const unsigned char* row = data + y * static_cast<size_t>(stride);
    for (size_t x = 0; x < width_px; ++x) {
      uint32_t word = 0;
      std::memcpy(&word, row + 4 * x, sizeof word);
      *out++ = static_cast<char>((word >> 16) & 0xff);
      *out++ = static_cast<char>((word >> 8) & 0xff);
      *out++ = static_cast<char>(word & 0xff);
    }
  }
  uLongf size = api.compressBound(static_cast<uLong>(rows.size()));
  std::string deflated(size, '\0');
  const int status = api.compress2(reinterpret_cast<Bytef*>(deflated.data()),
                                   &size,
                                   reinterpret_cast<const Bytef*>(rows.data()),
                                   static_cast<uLong>(rows.size()),
                                   kPngLevel);
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  if (status != Z_OK) {
    why = "zlib error " + std::to_string(status);
    return "";
  }
  deflated.resize(size);
  std::string header;
  put_be32(header, static_cast<uint32_t>(width_px));
  put_be32(header, static_cast<uint32_t>(height_px));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  put_chunk(api, png, "IHDR", header);
  put_chunk(api, png, "bKGD", std::string("\x00\xff\x00\xff\x00\xff", 6));  // white
  put_chunk(api, png, "IDAT", deflated);
  put_chunk(api, png, "IEND", "");
  return png;
}

// The libraries and the font file, or nullptr with `why` set.
const CairoCalls* ready(std::string& why) {
  const CairoCalls* api = cairo_calls(why);
  if (api != nullptr) why = font_file_fault();
  return why.empty() ? api : nullptr;
}

// An empty surface of a page `width` x `height` in `format`, writing an SVG document to `bytes`.
cairo_surface_t* page_surface(const CairoCalls& api, GraphFormat format, double width,
                              double height, std::string& bytes) {
  if (format == GraphFormat::kPng) {
    return api.cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
  }
  cairo_surface_t* surface =
      api.cairo_svg_surface_create_for_stream(append_bytes, &bytes, width, height);
  api.cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
  api.cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  return surface;
}

// True when a line can be drawn on a small surface: memory is not short.
bool draws_without_text(const CairoCalls& api) {
  cairo_surface_t* surface = api.cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  {
    Canvas cr(api, surface);
    cr.move_to(0, 0);
    cr.line_to(16, 16);
    cr.stroke();
    status = cr.status();
  }
  api.cairo_surface_destroy(surface);
  return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string graph_font_fault() {
  std::string why;
  const CairoCalls* api = ready(why);
  if (api == nullptr) return why;
  const Face face(*api);
  if (face.get() == nullptr) return "cannot load the font file " RADIOCALC_GRAPH_FONT;
  cairo_surface_t* surface = api->cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  {
    Canvas cr(*api, surface);
    use_font(cr, face.get());
    cr.set_font_size(13);
    show_text(cr, "0", 0, 12, TextAlign::kStart);
    status = cr.status();
  }
  api->cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return "";
  // cairo tells a file that FreeType cannot read as a font as "out of memory": a drawing without
  // text tells whether memory is short.
  if (status == CAIRO_STATUS_NO_MEMORY && !draws_without_text(*api)) {
    return api->cairo_status_to_string(status);
  }
  std::string unusable = "font file " RADIOCALC_GRAPH_FONT " is not a usable font";
  if (status != CAIRO_STATUS_NO_MEMORY) {
    unusable += std::string(" (") + api->cairo_status_to_string(status) + ")";
  }
  return unusable;
}

namespace {

// The page of `width` x `height` painted by `paint` as a file in `format`; "" with `why` set
// when cairo fails.
template <class Paint>
std::string render_page(double width, double height, GraphFormat format, std::string& why,
                        Paint paint) {
  const CairoCalls* api = ready(why);
  if (api == nullptr) return "";
  const Face face(*api);
  std::string bytes;
  cairo_surface_t* surface = page_surface(*api, format, width, height, bytes);
  why = draw_on(*api, surface, [&](Canvas& cr) { paint(cr, face.get()); });
  if (why.empty() && format == GraphFormat::kPng) {
    bytes = page_png(*api, surface, static_cast<size_t>(width), static_cast<size_t>(height), why);
  }
  // Finishing an SVG surface writes the rest of the document.
  api->cairo_surface_finish(surface);
  if (why.empty() && api->cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    why = api->cairo_status_to_string(api->cairo_surface_status(surface));
  }
  api->cairo_surface_destroy(surface);
  if (!why.empty()) return "";
  return format == GraphFormat::kSvg ? renumber_surfaces(bytes) : bytes;
}

// The widest of `texts` at the font size in use.
double widest(Canvas& cr, const std::vector<std::string>& texts) {
  double width = 0;
  for (const auto& t : texts) width = std::max(width, text_width(cr, t));
  return width;
}

void set_colour(Canvas& cr, const Rgb& c) {
  cr.set_source_rgb(c.r, c.g, c.b);
}

// Which corner of its point a label takes: the one asked for where the lines fit, else the one
// across from it, else the one beside it, else the one above or below it; the one asked for
// when none fits.
struct Corner {
  bool above, right;
};
Corner corner_of(const draw::Label& l, double width, double height) {
  const double x = l.at.x, y = l.at.y;
  const bool fits[2][2] = {
      // [above][right]
      {x - l.gap - width >= l.left + l.margin && y + l.gap + height <= l.bottom - l.margin,
       x + l.gap + width <= l.right - l.margin && y + l.gap + height <= l.bottom - l.margin},
      {x - l.gap - width >= l.left + l.margin && y - l.gap - height >= l.top + l.margin,
       x + l.gap + width <= l.right - l.margin && y - l.gap - height >= l.top + l.margin},
  };
  const bool wants_right = l.place == LabelPlace::kAboveRight || l.place == LabelPlace::kBelowRight;
  const bool wants_above = l.place == LabelPlace::kAboveLeft || l.place == LabelPlace::kAboveRight;
  const bool tries[4][2] = {{wants_above, wants_right},
                            {!wants_above, !wants_right},
                            {wants_above, !wants_right},
                            {!wants_above, wants_right}};
  for (const auto& t : tries) {
    if (fits[t[0]][t[1]]) return {t[0], t[1]};
  }
  return {wants_above, wants_right};
}

// Each operation as cairo's calls.
struct Painter {
  Canvas& cr;
  const Drawing& d;

  double x_of(std::size_t area, DrawPoint p) const { return d.areas.at(area).page_x(p.x); }
  double y_of(std::size_t area, DrawPoint p) const { return d.areas.at(area).page_y(p.y); }

  void operator()(const draw::SetColour& o) const { set_colour(cr, o.colour); }
  void operator()(const draw::SetLineWidth& o) const { cr.set_line_width(o.width); }
  void operator()(const draw::SetDash& o) const {
    cr.set_dash(o.dash.empty() ? nullptr : o.dash.data(), static_cast<int>(o.dash.size()), 0);
  }
  void operator()(const draw::SetFontSize& o) const { cr.set_font_size(o.size); }
  void operator()(const draw::MoveTo& o) const {
    cr.move_to(x_of(o.area, o.at), y_of(o.area, o.at));
  }
  void operator()(const draw::LineTo& o) const {
    cr.line_to(x_of(o.area, o.at), y_of(o.area, o.at));
  }
  void operator()(const draw::Polyline& o) const {
    bool drawing = false;
    for (const DrawPoint& q : o.points) {
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
        drawing = false;
        continue;
      }
      if (drawing) {
        cr.line_to(x_of(o.area, q), y_of(o.area, q));
      } else {
        cr.move_to(x_of(o.area, q), y_of(o.area, q));
      }
      drawing = true;
    }
  }
  void operator()(const draw::Rectangle& o) const {
    double x = x_of(o.area, o.at);
    double width = o.width;
    if (!o.fit.empty()) {
      const double w = widest(cr, o.fit);
      x = o.align == TextAlign::kStart ? x : o.align == TextAlign::kCentre ? x - w / 2 : x - w;
      width = w + o.width;
    }
    cr.rectangle(x, y_of(o.area, o.at), width, o.height);
  }
  void operator()(const draw::Arc& o) const {
    cr.arc(x_of(o.area, o.centre), y_of(o.area, o.centre), o.radius, o.from, o.to);
  }
  void operator()(const draw::NewSubPath&) const { cr.new_sub_path(); }
  void operator()(const draw::ClosePath&) const { cr.close_path(); }
  void operator()(const draw::Stroke&) const { cr.stroke(); }
  void operator()(const draw::Fill&) const { cr.fill(); }
  void operator()(const draw::FillPreserve&) const { cr.fill_preserve(); }
  void operator()(const draw::Clip&) const { cr.clip(); }
  void operator()(const draw::Save&) const { cr.save(); }
  void operator()(const draw::Restore&) const { cr.restore(); }
  void operator()(const draw::Translate& o) const {
    cr.translate(x_of(o.area, o.to), y_of(o.area, o.to));
  }
  void operator()(const draw::Rotate& o) const { cr.rotate(o.angle); }
  void operator()(const draw::Text& o) const {
    show_text(cr, o.text, x_of(o.area, o.at), y_of(o.area, o.at), o.align);
  }
  void operator()(const draw::Label& l) const {
    const double width = widest(cr, l.lines);
    const double height = l.line * static_cast<double>(l.lines.size());
    const auto [above, right] = corner_of(l, width, height);
    const double x = l.at.x;
    double baseline = above ? l.at.y - l.gap - height + l.size : l.at.y + l.gap + l.size;
    // On paper, so that the lines it crosses do not run through the words.
    constexpr double kPad = 3;
    set_colour(cr, l.paper);
    cr.rectangle(right ? x + (l.gap - kPad) : x - (l.gap + kPad) - width,
                 baseline - l.size - 1,
                 width + 2 * kPad,
                 height + 2);
    cr.fill();
    set_colour(cr, l.ink);
    for (const auto& line : l.lines) {
      show_text(cr,
                line,
                right ? x + l.gap : x - l.gap,
                baseline,
                right ? TextAlign::kStart : TextAlign::kEnd);
      baseline += l.line;
    }
  }
  void operator()(const draw::Marker& m) const {
    const double x = x_of(m.area, m.at);
    const double y = y_of(m.area, m.at);
    cr.save();
    set_colour(cr, m.colour);
    cr.set_dash(nullptr, 0, 0);
    switch (m.shape) {
      case MarkerShape::kRing:
        cr.set_line_width(1.6);
        cr.new_sub_path();
        cr.arc(x, y, m.size / 2, 0, 2 * M_PI);
        cr.stroke();
        break;
      case MarkerShape::kDot:
        cr.new_sub_path();
        cr.arc(x, y, m.size / 2, 0, 2 * M_PI);
        cr.fill();
        break;
      case MarkerShape::kSquare:
        cr.rectangle(x - m.size / 2, y - m.size / 2, m.size, m.size);
        cr.fill();
        break;
    }
    cr.restore();
  }
};

}  // namespace

std::string render_drawing(const Drawing& drawing, GraphFormat format, std::string& why) {
  return render_page(
      drawing.width, drawing.height, format, why, [&](Canvas& cr, cairo_font_face_t* face) {
        use_font(cr, face);
        cr.set_source_rgb(1, 1, 1);
        cr.paint();
        const Painter painter{cr, drawing};
        for (const draw::Op& op : drawing.ops) std::visit(painter, op);
      });
}

}  // namespace basrt

// Graphs drawn by cairo. Page coordinates are pixels of a 800 x 600 page, y downwards; the SVG
// file is the same page in px. Graph units become page coordinates only in Frame.
#include "common/devices/graph_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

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

constexpr double kWidth = 800;
constexpr double kHeight = 600;
constexpr double kLeft = 84;            // the y axis
constexpr double kRight = kWidth - 28;  // the end of the x axis
constexpr double kTitleLine = 21;       // between title lines
constexpr double kNoteLine = 17;        // between note lines
constexpr double kTopScaleRoom = 58;    // above the plotting area for the top scale
constexpr double kBottomRoom = 58;      // below the plotting area for the x axis
constexpr double kFirstTitleSize = 17;
constexpr double kTextSize = 13;
constexpr double kTickSize = 12;

struct Colour {
  double r, g, b;
};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kGrid{0.85, 0.85, 0.85};
constexpr Colour kCurveColour{0.05, 0.25, 0.65};
constexpr Colour kReferenceColour{0.4, 0.4, 0.4};
constexpr Colour kLevelColour{0.75, 0.1, 0.1};

void set_colour(Canvas& cr, Colour c) {
  cr.set_source_rgb(c.r, c.g, c.b);
}

// The plotting area on the page and the graph's units in it.
struct Frame {
  double left, right, top, bottom;
  GraphAxis x, y;

  double page_x(double v) const { return left + (v - x.min) / (x.max - x.min) * (right - left); }
  double page_y(double v) const { return bottom - (v - y.min) / (y.max - y.min) * (bottom - top); }
};

Frame frame_of(const Graph& g) {
  Frame f{};
  const double title_room =
      14 + kTitleLine * static_cast<double>(std::max<size_t>(g.title.size(), 1));
  f.top = title_room + (g.x_top ? kTopScaleRoom : 12);
  f.bottom = kHeight - kBottomRoom - kNoteLine * static_cast<double>(g.notes.size()) - 6;
  f.left = kLeft;
  f.right = kRight;
  f.x = g.x;
  f.y = g.y;
  return f;
}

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

enum class Align { kStart, kCentre, kEnd };

double text_width(Canvas& cr, const std::string& text) {
  cairo_text_extents_t e{};
  cr.text_extents(text.c_str(), &e);
  return e.x_advance;
}

// `text` with its baseline at y, its left end, middle or right end at x.
void show_text(Canvas& cr, const std::string& text, double x, double y, Align align) {
  const double w = text_width(cr, text);
  const double left = align == Align::kStart ? x : align == Align::kCentre ? x - w / 2 : x - w;
  cr.move_to(left, y);
  cr.show_text(text.c_str());
}

// A tick's number with as many decimals as the step needs: 20, 2.5, 0.25.
std::string tick_text(double value, double step) {
  int decimals = 0;
  for (double s = step; decimals < 6 && std::fabs(s - std::round(s)) > 1e-9 * std::fabs(step);
       s *= 10) {
    ++decimals;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return std::strcmp(text, "-0") == 0 ? "0" : text;
}

// The values min, min + step, ... up to max, counted rather than added up so that they do not
// drift.
std::vector<double> ticks_of(const GraphAxis& a) {
  std::vector<double> ticks;
  if (!(a.step > 0) || !(a.max > a.min)) return ticks;
  const long count = std::lround(std::floor((a.max - a.min) / a.step + 1e-9));
  for (long k = 0; k <= count && k <= 1000; ++k)
    ticks.push_back(a.min + a.step * static_cast<double>(k));
  return ticks;
}

void draw_title(Canvas& cr, const Graph& g) {
  set_colour(cr, kBlack);
  double y = 14 + kFirstTitleSize;
  for (size_t i = 0; i < g.title.size(); ++i) {
    cr.set_font_size(i == 0 ? kFirstTitleSize : kTextSize);
    show_text(cr, g.title[i], kWidth / 2, y, Align::kCentre);
    y += kTitleLine;
  }
}

void draw_grid(Canvas& cr, const Frame& f) {
  set_colour(cr, kGrid);
  cr.set_line_width(1);
  for (const double v : ticks_of(f.x)) {
    cr.move_to(f.page_x(v), f.top);
    cr.line_to(f.page_x(v), f.bottom);
  }
  for (const double v : ticks_of(f.y)) {
    cr.move_to(f.left, f.page_y(v));
    cr.line_to(f.right, f.page_y(v));
  }
  cr.stroke();
}

void draw_axes(Canvas& cr, const Graph& g, const Frame& f) {
  set_colour(cr, kBlack);
  cr.set_line_width(1.2);
  cr.rectangle(f.left, f.top, f.right - f.left, f.bottom - f.top);
  cr.stroke();
  cr.set_line_width(1);
  cr.set_font_size(kTickSize);
  for (const double v : ticks_of(f.x)) {
    cr.move_to(f.page_x(v), f.bottom);
    cr.line_to(f.page_x(v), f.bottom + 5);
    show_text(cr, tick_text(v, f.x.step), f.page_x(v), f.bottom + 19, Align::kCentre);
  }
  for (const double v : ticks_of(f.y)) {
    cr.move_to(f.left - 5, f.page_y(v));
    cr.line_to(f.left, f.page_y(v));
    show_text(cr, tick_text(v, f.y.step), f.left - 8, f.page_y(v) + 4, Align::kEnd);
  }
  cr.stroke();
  cr.set_font_size(kTextSize);
  show_text(cr, g.x.title, (f.left + f.right) / 2, f.bottom + 40, Align::kCentre);
  cr.save();
  cr.translate(22, (f.top + f.bottom) / 2);
  cr.rotate(-M_PI / 2);
  show_text(cr, g.y.title, 0, 0, Align::kCentre);
  cr.restore();
}

// The second scale: ticks above the plotting area at the multiples of its step.
void draw_top_scale(Canvas& cr, const GraphScale& s, const Frame& f) {
  if (!(s.factor > 0) || !(s.step > 0)) return;
  set_colour(cr, kBlack);
  cr.set_line_width(1);
  cr.set_font_size(kTickSize);
  const long first = std::lround(std::ceil(s.factor * f.x.min / s.step - 1e-9));
  const long last = std::lround(std::floor(s.factor * f.x.max / s.step + 1e-9));
  for (long k = first; k <= last && k - first <= 1000; ++k) {
    const double value = s.step * static_cast<double>(k);
    const double x = f.page_x(value / s.factor);
    cr.move_to(x, f.top);
    cr.line_to(x, f.top - 5);
    show_text(cr, tick_text(value, s.step), x, f.top - 9, Align::kCentre);
  }
  cr.stroke();
  cr.set_font_size(kTextSize);
  show_text(cr, s.title, (f.left + f.right) / 2, f.top - 30, Align::kCentre);
}

void set_pen(Canvas& cr, GraphPen pen) {
  switch (pen) {
    case GraphPen::kCurve:
      set_colour(cr, kCurveColour);
      cr.set_line_width(2.2);
      cr.set_dash(nullptr, 0, 0);
      break;
    case GraphPen::kReference: {
      static constexpr double kDash[] = {7, 4};
      set_colour(cr, kReferenceColour);
      cr.set_line_width(1.5);
      cr.set_dash(kDash, 2, 0);
      break;
    }
    case GraphPen::kLevel:
      set_colour(cr, kLevelColour);
      cr.set_line_width(1.8);
      cr.set_dash(nullptr, 0, 0);
      break;
    case GraphPen::kConnection: {
      static constexpr double kDots[] = {1.5, 3};
      set_colour(cr, kBlack);
      cr.set_line_width(1.2);
      cr.set_dash(kDots, 2, 0);
      break;
    }
  }
}

bool finite_point(const GraphPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The line, broken where a point is not a finite number; clipped to the plotting area.
void draw_line(Canvas& cr, const GraphLine& line, const Frame& f) {
  cr.save();
  cr.rectangle(f.left, f.top, f.right - f.left, f.bottom - f.top);
  cr.clip();
  set_pen(cr, line.pen);
  bool drawing = false;
  for (const GraphPoint& p : line.points) {
    if (!finite_point(p)) {
      drawing = false;
      continue;
    }
    if (drawing) {
      cr.line_to(f.page_x(p.x), f.page_y(p.y));
    } else {
      cr.move_to(f.page_x(p.x), f.page_y(p.y));
    }
    drawing = true;
  }
  cr.stroke();
  if (line.dots) {
    for (const GraphPoint& p : line.points) {
      if (!finite_point(p)) continue;
      cr.new_sub_path();
      cr.arc(f.page_x(p.x), f.page_y(p.y), 3.6, 0, 2 * M_PI);
    }
    cr.fill();
  }
  cr.restore();
}

double clamp(double v, double lo, double hi) {
  return std::min(std::max(v, lo), hi);
}

void draw_arrow(Canvas& cr, double x, double y, double length) {
  const double tip = x + length;
  const double head = length > 0 ? -8 : 8;
  cr.move_to(x, y);
  cr.line_to(tip, y);
  cr.stroke();
  cr.move_to(tip, y);
  cr.line_to(tip + head, y - 5);
  cr.line_to(tip + head, y + 5);
  cr.close_path();
  cr.fill();
}

// A mark and its label, the label on the side the mark asks for where it fits inside the
// plotting area, else across from it.
void draw_mark(Canvas& cr, const GraphMark& m, const Frame& f) {
  if (!finite_point(m.at)) return;
  const double x = clamp(f.page_x(m.at.x), f.left, f.right);
  const double y = clamp(f.page_y(m.at.y), f.top, f.bottom);
  set_colour(cr, kBlack);
  cr.set_dash(nullptr, 0, 0);
  cr.set_line_width(1.6);
  if (m.kind == MarkKind::kPoint) {
    cr.new_sub_path();
    cr.arc(x, y, 6.5, 0, 2 * M_PI);
    cr.stroke();
  } else {
    const double room = m.kind == MarkKind::kArrowLeft ? x - f.left - 2 : f.right - x - 2;
    const double length = std::max(12.0, std::min(56.0, room));
    draw_arrow(cr, x, y, m.kind == MarkKind::kArrowLeft ? -length : length);
  }
  cr.set_font_size(kTextSize);
  double width = 0;
  for (const auto& line : m.label) width = std::max(width, text_width(cr, line));
  const double height = kNoteLine * static_cast<double>(m.label.size());
  const bool fits[2][2] = {
      // [above][right]
      {x - 12 - width >= f.left + 4 && y + 12 + height <= f.bottom - 4,
       x + 12 + width <= f.right - 4 && y + 12 + height <= f.bottom - 4},
      {x - 12 - width >= f.left + 4 && y - 12 - height >= f.top + 4,
       x + 12 + width <= f.right - 4 && y - 12 - height >= f.top + 4},
  };
  const bool wants_right = m.place == LabelPlace::kAboveRight || m.place == LabelPlace::kBelowRight;
  const bool wants_above = m.place == LabelPlace::kAboveLeft || m.place == LabelPlace::kAboveRight;
  // The corner asked for, else the one across from it, else the one beside it, else the one
  // above or below it; the one asked for when none fits.
  const bool tries[4][2] = {{wants_above, wants_right},
                            {!wants_above, !wants_right},
                            {wants_above, !wants_right},
                            {!wants_above, wants_right}};
  bool above = wants_above;
  bool right = wants_right;
  for (const auto& t : tries) {
    if (fits[t[0]][t[1]]) {
      above = t[0];
      right = t[1];
      break;
    }
  }
  double baseline = above ? y - 12 - height + kTextSize : y + 12 + kTextSize;
  // On white, so that the lines it crosses do not run through the words.
  cr.set_source_rgb(1, 1, 1);
  cr.rectangle(right ? x + 9 : x - 15 - width, baseline - kTextSize - 1, width + 6, height + 2);
  cr.fill();
  set_colour(cr, kBlack);
  for (const auto& line : m.label) {
    show_text(cr, line, right ? x + 12 : x - 12, baseline, right ? Align::kStart : Align::kEnd);
    baseline += kNoteLine;
  }
}

// The legend in the upper left corner of the plotting area, on white: a curve that rises with
// the distance leaves that corner free.
void draw_legend(Canvas& cr, const Graph& g, const Frame& f) {
  std::vector<const GraphLine*> entries;
  for (const auto& line : g.lines) {
    if (!line.legend.empty()) entries.push_back(&line);
  }
  if (entries.empty()) return;
  cr.set_font_size(kTextSize);
  double width = 0;
  for (const auto* e : entries) width = std::max(width, text_width(cr, e->legend));
  const double box_w = width + 58;
  const double box_h = kNoteLine * static_cast<double>(entries.size()) + 10;
  const double left = f.left + 8;
  const double top = f.top + 8;
  cr.set_source_rgb(1, 1, 1);
  cr.rectangle(left, top, box_w, box_h);
  cr.fill_preserve();
  set_colour(cr, kGrid);
  cr.set_line_width(1);
  cr.set_dash(nullptr, 0, 0);
  cr.stroke();
  double y = top + 5 + kNoteLine / 2;
  for (const auto* e : entries) {
    set_pen(cr, e->pen);
    cr.move_to(left + 8, y);
    cr.line_to(left + 40, y);
    cr.stroke();
    if (e->dots) {
      cr.arc(left + 24, y, 3.6, 0, 2 * M_PI);
      cr.fill();
    }
    set_colour(cr, kBlack);
    show_text(cr, e->legend, left + 48, y + 4.5, Align::kStart);
    y += kNoteLine;
  }
}

void draw_notes(Canvas& cr, const Graph& g, const Frame& f) {
  set_colour(cr, kBlack);
  cr.set_font_size(kTextSize);
  double y = f.bottom + kBottomRoom + 4;
  for (const auto& note : g.notes) {
    show_text(cr, note, f.left, y, Align::kStart);
    y += kNoteLine;
  }
}

void draw(Canvas& cr, cairo_font_face_t* face, const Graph& g) {
  use_font(cr, face);
  cr.set_source_rgb(1, 1, 1);
  cr.paint();
  const Frame f = frame_of(g);
  draw_title(cr, g);
  draw_grid(cr, f);
  for (const auto& line : g.lines) draw_line(cr, line, f);
  for (const auto& mark : g.marks) draw_mark(cr, mark, f);
  draw_legend(cr, g, f);
  draw_axes(cr, g, f);
  if (g.x_top) draw_top_scale(cr, *g.x_top, f);
  draw_notes(cr, g, f);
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

}  // namespace

std::optional<GraphFormat> graph_format_of(std::string_view path) {
  if (path.size() < 4) return std::nullopt;
  std::string ext(path.substr(path.size() - 4));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == ".svg") return GraphFormat::kSvg;
  if (ext == ".png") return GraphFormat::kPng;
  return std::nullopt;
}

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
    cr.set_font_size(kTextSize);
    show_text(cr, "0", 0, 12, Align::kStart);
    status = cr.status();
  }
  api->cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    return std::string("font file " RADIOCALC_GRAPH_FONT ": ") +
           api->cairo_status_to_string(status);
  }
  return "";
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
    const cairo_status_t status =
        api->cairo_surface_write_to_png_stream(surface, append_bytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) why = api->cairo_status_to_string(status);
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

void set_stroke(Canvas& cr, const Stroke& s) {
  cr.set_source_rgb(s.colour.r, s.colour.g, s.colour.b);
  cr.set_line_width(s.width);
  cr.set_dash(s.dash.empty() ? nullptr : s.dash.data(), static_cast<int>(s.dash.size()), 0);
}

void clip_to(Canvas& cr, const PlotArea& a) {
  cr.rectangle(a.left, a.top, a.right - a.left, a.bottom - a.top);
  cr.clip();
}

void draw_item(Canvas& cr, const Drawing& d, const DrawPath& p) {
  const PlotArea& a = d.areas.at(p.area);
  cr.save();
  if (p.clip) clip_to(cr, a);
  set_stroke(cr, p.stroke);
  bool drawing = false;
  for (const DrawPoint& q : p.points) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
      drawing = false;
      continue;
    }
    if (drawing) {
      cr.line_to(a.page_x(q.x), a.page_y(q.y));
    } else {
      cr.move_to(a.page_x(q.x), a.page_y(q.y));
    }
    drawing = true;
  }
  cr.stroke();
  cr.restore();
}

void draw_item(Canvas& cr, const Drawing& d, const DrawText& t) {
  const PlotArea& a = d.areas.at(t.area);
  cr.save();
  cr.translate(a.page_x(t.at.x) + t.dx, a.page_y(t.at.y) + t.dy);
  if (t.vertical) cr.rotate(-M_PI / 2);
  cr.set_font_size(t.size);
  const Align align = t.align == TextAlign::kStart    ? Align::kStart
                      : t.align == TextAlign::kCentre ? Align::kCentre
                                                      : Align::kEnd;
  if (t.on_white) {
    const double w = text_width(cr, t.text);
    const double left = align == Align::kStart ? 0 : align == Align::kCentre ? -w / 2 : -w;
    cr.set_source_rgb(1, 1, 1);
    cr.rectangle(left - 2, -t.size, w + 4, t.size * 1.3);
    cr.fill();
  }
  cr.set_source_rgb(t.colour.r, t.colour.g, t.colour.b);
  show_text(cr, t.text, 0, 0, align);
  cr.restore();
}

void draw_item(Canvas& cr, const Drawing& d, const DrawMarker& m) {
  const PlotArea& a = d.areas.at(m.area);
  const double x = a.page_x(m.at.x);
  const double y = a.page_y(m.at.y);
  cr.save();
  cr.set_source_rgb(m.colour.r, m.colour.g, m.colour.b);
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

}  // namespace

std::string render_graph(const Graph& graph, GraphFormat format, std::string& why) {
  return render_page(kWidth, kHeight, format, why, [&](Canvas& cr, cairo_font_face_t* face) {
    draw(cr, face, graph);
  });
}

PlotArea page_area(double width, double height) {
  return PlotArea{0, 0, width, height, 0, width, height, 0};
}

std::string render_drawing(const Drawing& drawing, GraphFormat format, std::string& why) {
  return render_page(
      drawing.width, drawing.height, format, why, [&](Canvas& cr, cairo_font_face_t* face) {
        use_font(cr, face);
        cr.set_source_rgb(1, 1, 1);
        cr.paint();
        for (const Drawing::Item& item : drawing.order) {
          switch (item.kind) {
            case Drawing::Kind::kPath:
              draw_item(cr, drawing, drawing.paths[item.index]);
              break;
            case Drawing::Kind::kText:
              draw_item(cr, drawing, drawing.texts[item.index]);
              break;
            case Drawing::Kind::kMarker:
              draw_item(cr, drawing, drawing.markers[item.index]);
              break;
          }
        }
      });
}

}  // namespace basrt

#include "common/devices/drawing_json.h"

#include <cmath>
#include <cstdio>

namespace basrt {

std::string json_number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

std::string rgb(const Rgb& c) {
  return "[" + json_number(c.r) + "," + json_number(c.g) + "," + json_number(c.b) + "]";
}

std::string point(const DrawPoint& p) {
  return "[" + json_number(p.x) + "," + json_number(p.y) + "]";
}

const char* align_name(TextAlign a) {
  switch (a) {
    case TextAlign::kCentre:
      return "centre";
    case TextAlign::kEnd:
      return "end";
    case TextAlign::kStart:
      break;
  }
  return "start";
}

const char* shape_name(MarkerShape s) {
  switch (s) {
    case MarkerShape::kRing:
      return "ring";
    case MarkerShape::kSquare:
      return "square";
    case MarkerShape::kDot:
      break;
  }
  return "dot";
}

}  // namespace

std::string drawing_json(const Drawing& d) {
  std::string out = "{\"width\":" + json_number(d.width) + ",\"height\":" + json_number(d.height) +
                    ",\"areas\":[";
  for (std::size_t i = 0; i < d.areas.size(); ++i) {
    const PlotArea& a = d.areas[i];
    out += (i ? "," : "") + std::string("[") + json_number(a.left) + "," + json_number(a.top) +
           "," + json_number(a.right) + "," + json_number(a.bottom) + "," + json_number(a.x_min) +
           "," + json_number(a.x_max) + "," + json_number(a.y_min) + "," + json_number(a.y_max) +
           "]";
  }
  out += "],\"items\":[";
  bool first = true;
  for (const Drawing::Item& item : d.order) {
    out += first ? "{" : ",{";
    first = false;
    switch (item.kind) {
      case Drawing::Kind::kPath: {
        const DrawPath& p = d.paths[item.index];
        out += "\"kind\":\"path\",\"area\":" + std::to_string(p.area) +
               ",\"colour\":" + rgb(p.stroke.colour) + ",\"width\":" + json_number(p.stroke.width) +
               ",\"dash\":[";
        for (std::size_t i = 0; i < p.stroke.dash.size(); ++i) {
          out += (i ? "," : "") + json_number(p.stroke.dash[i]);
        }
        out += "],\"clip\":" + std::string(p.clip ? "true" : "false") + ",\"points\":[";
        for (std::size_t i = 0; i < p.points.size(); ++i)
          out += (i ? "," : "") + point(p.points[i]);
        out += "]";
        break;
      }
      case Drawing::Kind::kText: {
        const DrawText& t = d.texts[item.index];
        out += "\"kind\":\"text\",\"area\":" + std::to_string(t.area) + ",\"at\":" + point(t.at) +
               ",\"text\":" + json_string(t.text) + ",\"size\":" + json_number(t.size) +
               ",\"align\":\"" + align_name(t.align) + "\",\"colour\":" + rgb(t.colour) +
               ",\"dx\":" + json_number(t.dx) + ",\"dy\":" + json_number(t.dy) +
               ",\"vertical\":" + (t.vertical ? "true" : "false") +
               ",\"on_white\":" + (t.on_white ? "true" : "false");
        break;
      }
      case Drawing::Kind::kMarker: {
        const DrawMarker& m = d.markers[item.index];
        out += "\"kind\":\"marker\",\"area\":" + std::to_string(m.area) + ",\"at\":" + point(m.at) +
               ",\"shape\":\"" + shape_name(m.shape) + "\",\"size\":" + json_number(m.size) +
               ",\"colour\":" + rgb(m.colour);
        break;
      }
    }
    out += "}";
  }
  return out + "]}";
}

}  // namespace basrt

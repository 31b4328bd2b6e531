// The drawing as JSON, for a renderer elsewhere (the page's canvas). Every operation is an object
// named by "op", its fields by their names here; each field is written and read through the one
// list of them (fields_of), so that the two directions cannot drift apart. Numbers are written in
// the shortest form that reads back to the same double; a number that is not finite (a break in
// a line) is written as null and read back as NaN.
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <type_traits>
#include <utility>

#include "common/devices/drawing.h"
#include "common/devices/json_text.h"
#include "common/float_chars.h"

namespace basrt {

namespace {

using namespace draw;

// Each operation's fields, by name. `f` takes (name, field&).
template <class F>
void fields_of(F& f, SetColour& o) {
  f("colour", o.colour);
}
template <class F>
void fields_of(F& f, SetLineWidth& o) {
  f("width", o.width);
}
template <class F>
void fields_of(F& f, SetDash& o) {
  f("dash", o.dash);
}
template <class F>
void fields_of(F& f, SetFontSize& o) {
  f("size", o.size);
}
// An operation with an `area` field carries an index into the drawing's list of areas; once read,
// in_areas checks it against the number of areas there.
template <class F>
void fields_of(F& f, MoveTo& o) {
  f("area", o.area);
  f("at", o.at);
}
template <class F>
void fields_of(F& f, LineTo& o) {
  f("area", o.area);
  f("at", o.at);
}
template <class F>
void fields_of(F& f, Polyline& o) {
  f("area", o.area);
  f("points", o.points);
}
template <class F>
void fields_of(F& f, draw::Rectangle& o) {
  f("area", o.area);
  f("at", o.at);
  f("width", o.width);
  f("height", o.height);
  f("fit", o.fit);
  f("align", o.align);
}
template <class F>
void fields_of(F& f, Arc& o) {
  f("area", o.area);
  f("centre", o.centre);
  f("radius", o.radius);
  f("from", o.from);
  f("to", o.to);
}
// Catches the operations without fields of their own, such as Stroke or Save, since every overload
// above is more specialised and wins for its type. An operation that has fields but no overload
// would land here without a compile error, and only its name would be written.
template <class F, class Empty>
void fields_of(F&, Empty&) {}
template <class F>
void fields_of(F& f, Translate& o) {
  f("area", o.area);
  f("to", o.to);
}
template <class F>
void fields_of(F& f, Rotate& o) {
  f("angle", o.angle);
}
template <class F>
void fields_of(F& f, Text& o) {
  f("area", o.area);
  f("at", o.at);
  f("text", o.text);
  f("align", o.align);
}
// A label has no `area`, so in_areas lets it through; graph.cpp gives its point and its bounds in
// page coordinates.
template <class F>
void fields_of(F& f, Label& o) {
  f("at", o.at);
  f("lines", o.lines);
  f("place", o.place);
  f("left", o.left);
  f("top", o.top);
  f("right", o.right);
  f("bottom", o.bottom);
  f("size", o.size);
  f("line", o.line);
  f("gap", o.gap);
  f("margin", o.margin);
  f("paper", o.paper);
  f("ink", o.ink);
}
template <class F>
void fields_of(F& f, Marker& o) {
  f("area", o.area);
  f("at", o.at);
  f("shape", o.shape);
  f("size", o.size);
  f("colour", o.colour);
}
template <class F>
void fields_of(F& f, PlotArea& a) {
  f("left", a.left);
  f("top", a.top);
  f("right", a.right);
  f("bottom", a.bottom);
  f("x_min", a.x_min);
  f("x_max", a.x_max);
  f("y_min", a.y_min);
  f("y_max", a.y_max);
  f("page", a.page);
}

// The operations' names, in the order of draw::Op's alternatives.
constexpr const char* kOpNames[] = {
    "set_colour", "set_line_width", "set_dash", "set_font_size", "move_to",    "line_to",
    "polyline",   "rectangle",      "arc",      "new_sub_path",  "close_path", "stroke",
    "fill",       "fill_preserve",  "clip",     "save",          "restore",    "translate",
    "rotate",     "text",           "label",    "marker"};
// Checks the number of names only: two names in the wrong order would still compile, and would tie
// each to the wrong type in both directions.
static_assert(std::size(kOpNames) == std::variant_size_v<Op>);

// In these three tables a name's position is its enumerator's value: the writer indexes by the
// value, and the reader casts the position back to the enum.
constexpr const char* kAligns[] = {"start", "centre", "end"};
constexpr const char* kPlaces[] = {"above_left", "above_right", "below_left", "below_right"};
constexpr const char* kShapes[] = {"ring", "dot", "square"};

// The argument only picks the overload; its value is not looked at.
const char* const* names_of(TextAlign) {
  return kAligns;
}
const char* const* names_of(LabelPlace) {
  return kPlaces;
}
const char* const* names_of(MarkerShape) {
  return kShapes;
}
// names_of returns a bare pointer, which has lost the table's length, so the reader's search takes
// its bound from here.
constexpr std::size_t count_of(TextAlign) {
  return std::size(kAligns);
}
constexpr std::size_t count_of(LabelPlace) {
  return std::size(kPlaces);
}
constexpr std::size_t count_of(MarkerShape) {
  return std::size(kShapes);
}

// Writing.

struct Writer {
  std::string out;
  bool first = true;  // no comma before the next field

  void number(double v) { out += json_number(v); }
  void string(const std::string& s) { out += json_string(s); }
  void value(double v) { number(v); }
  void value(std::size_t v) { out += std::to_string(v); }
  void value(bool v) { out += v ? "true" : "false"; }
  void value(const std::string& s) { string(s); }
  void value(const Rgb& c) {
    out += '[';
    number(c.r);
    out += ',';
    number(c.g);
    out += ',';
    number(c.b);
    out += ']';
  }
  void value(const DrawPoint& p) {
    out += '[';
    number(p.x);
    out += ',';
    number(p.y);
    out += ']';
  }
  // Takes any enum that has a names_of overload. The value is used as an index unchecked, so it
  // must be one of the enumerators the table names.
  template <class Enum, class = std::enable_if_t<std::is_enum_v<Enum>>>
  void value(Enum e) {
    string(names_of(e)[static_cast<std::size_t>(e)]);
  }
  template <class T>
  void value(const std::vector<T>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += ',';
      value(items[i]);
    }
    out += ']';
  }
  // Called by fields_of once for each field. The first field after object() resets `first` gets no
  // comma: two fields come out as "width":2,"height":3 between the braces.
  template <class T>
  void operator()(const char* name, T& field) {
    if (!first) out += ',';
    first = false;
    string(name);
    out += ':';
    value(field);
  }
  // An object of the fields of `item`, named `op` first when it is an operation.
  template <class T>
  void object(T item, const char* op = nullptr) {
    out += '{';
    // One flag is enough because no field is itself an object; the commas between whole objects
    // are written by drawing_json.
    first = true;
    if (op != nullptr) {
      // The name has to become a std::string: a plain const char* would convert to bool before it
      // converts to std::string, and the value would be written as true.
      std::string name(op);
      (*this)("op", name);
    }
    // `item` is a copy because fields_of takes its operation by non-const reference, which the
    // reader needs in order to fill it.
    fields_of(*this, item);
    out += '}';
  }
};

// Reading: a JSON value, then the drawing out of it.

struct Json {
  // Says which of the fields below holds the value.
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject } type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;
};

// A recursive descent over the text, with `at_` as the one cursor all methods move. A failure is
// passed straight up to document() and ends the parse, so no method puts the cursor back. The text
// is only viewed and must outlive the parser; the strings in the Json tree are copies.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // The whole text as one value; false when it is not JSON.
  bool document(Json& v) {
    if (!value(v, 0)) return false;
    // Blanks may follow the value, as the newline that drawing_json ends with does; anything else
    // left over fails the parse.
    blanks();
    return at_ == s_.size();
  }

 private:
  static constexpr int kDeepest = 16;  // a drawing nests four deep

  void blanks() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
      ++at_;
  }
  bool take(char c) {
    blanks();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Matches a prefix only: of "nullx" it takes "null", and the caller then fails on the x. `at_`
  // must not be past the end, which value() has checked.
  bool word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool string(std::string& out) {
    if (!take('"')) return false;
    // Reads through `at_` directly rather than with take(), which would drop the blanks inside the
    // string.
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c == '\\') {
        if (at_ >= s_.size()) return false;
        c = s_[at_++];
        if (c == 'u') {
          unsigned code = 0;
          if (at_ + 4 > s_.size()) return false;
          const auto r = std::from_chars(s_.data() + at_, s_.data() + at_ + 4, code, 16);
          // All four characters must be hex digits, else from_chars stops early: "000a" gives 10,
          // a newline, while "00g1" stops at the g. The limit of 0x7f keeps the result to one byte
          // of UTF-8.
          if (r.ptr != s_.data() + at_ + 4 || code > 0x7f) return false;  // only what is written
          at_ += 4;
          c = static_cast<char>(code);
        } else if (c != '"' && c != '\\' && c != '/') {
          return false;
        }
      }
      out += c;
    }
    return take('"');
  }
  bool value(Json& v, int depth) {
    // Bounds the recursion, so that deeply nested text fails instead of exhausting the stack. The
    // outermost value has depth 0, so 17 nested arrays pass and an 18th is refused.
    if (depth > kDeepest) return false;
    blanks();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '"') {
      v.type = Json::Type::kString;
      return string(v.text);
    }
    if (c == '[') {
      v.type = Json::Type::kArray;
      ++at_;
      // The empty array is settled first, because the loop below demands a value at the start and
      // after each comma.
      if (take(']')) return true;
      do {
        v.items.emplace_back();
        // The element is parsed in place; the recursion adds only to the element's own lists, so
        // the reference to it stays valid.
        if (!value(v.items.back(), depth + 1)) return false;
      } while (take(','));
      return take(']');
    }
    if (c == '{') {
      v.type = Json::Type::kObject;
      ++at_;
      if (take('}')) return true;
      do {
        std::string name;
        if (!string(name) || !take(':')) return false;
        if (!value(v.members[name], depth + 1)) return false;
      } while (take(','));
      return take('}');
    }
    if (word("null")) return true;
    if (word("true") || word("false")) {
      v.type = Json::Type::kBool;
      // `c` is still the word's first letter, although word() has moved the cursor on.
      v.boolean = c == 't';
      return true;
    }
    v.type = Json::Type::kNumber;
    const auto r = float_from_chars(s_.data() + at_, s_.data() + s_.size(), v.number);
    if (r.ec != std::errc()) return false;
    // Parsing goes on where the number stopped; whether what follows may stand there is for the
    // caller to find out.
    at_ = static_cast<std::size_t>(r.ptr - s_.data());
    return true;
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

// Each field out of the members of one object; `ok` false once one is missing or malformed.
struct Reader {
  // A value that is not an object has no members, so each field looked up in it counts as missing
  // and no separate type check is needed.
  const Json& object;
  bool ok = true;

  // The overloads of read() may change their target even when they return false, so a result
  // counts only when `ok` is still true at the end.
  static bool read(const Json& j, double& v) {
    if (j.type == Json::Type::kNull) {
      v = NAN;
      return true;
    }
    v = j.number;
    return j.type == Json::Type::kNumber;
  }
  static bool read(const Json& j, std::size_t& v) {
    // Written as !(>= 0) so that NaN fails as well as a negative number. The range is checked
    // before the cast, as converting a double that does not fit is undefined; 2.5 fails the floor
    // test.
    if (j.type != Json::Type::kNumber || !(j.number >= 0) || j.number > 1e9 ||
        j.number != std::floor(j.number))
      return false;
    v = static_cast<std::size_t>(j.number);
    return true;
  }
  static bool read(const Json& j, bool& v) {
    v = j.boolean;
    return j.type == Json::Type::kBool;
  }
  static bool read(const Json& j, std::string& v) {
    v = j.text;
    return j.type == Json::Type::kString;
  }
  static bool read(const Json& j, Rgb& c) {
    // The size is tested before the items are indexed, so a shorter array fails rather than being
    // read past its end.
    return j.type == Json::Type::kArray && j.items.size() == 3 && read(j.items[0], c.r) &&
           read(j.items[1], c.g) && read(j.items[2], c.b);
  }
  static bool read(const Json& j, DrawPoint& p) {
    return j.type == Json::Type::kArray && j.items.size() == 2 && read(j.items[0], p.x) &&
           read(j.items[1], p.y);
  }
  template <class Enum, class = std::enable_if_t<std::is_enum_v<Enum>>>
  static bool read(const Json& j, Enum& e) {
    for (std::size_t i = 0; i < count_of(e); ++i) {
      if (j.type == Json::Type::kString && j.text == names_of(e)[i]) {
        e = static_cast<Enum>(i);
        return true;
      }
    }
    return false;
  }
  template <class T>
  static bool read(const Json& j, std::vector<T>& items) {
    if (j.type != Json::Type::kArray) return false;
    items.resize(j.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!read(j.items[i], items[i])) return false;
    }
    return true;
  }
  template <class T>
  void operator()(const char* name, T& field) {
    const auto it = object.members.find(name);
    // A failure is kept while the remaining fields are still read. Members that no field asks for
    // are ignored.
    if (it == object.members.end() || !read(it->second, field)) ok = false;
  }
};

// Turns a name known at run time into a type known at compile time, by trying every index of Op in
// turn. For "move_to" index 4 matches, a MoveTo is made and fields_of fills it from the same
// object. An unknown name, or a field that fails, leaves the result empty.
template <std::size_t... I>
std::optional<Op> op_named(const Json& j, std::index_sequence<I...>) {
  const auto name = j.members.find("op");
  if (name == j.members.end()) return std::nullopt;
  std::optional<Op> found;
  auto try_one = [&](auto index) {
    // The fold below cannot stop early, so the steps after a success return here.
    if (found || name->second.text != kOpNames[index]) return;
    std::variant_alternative_t<index, Op> op;
    Reader r{j};
    fields_of(r, op);
    if (r.ok) found = std::move(op);
  };
  (try_one(std::integral_constant<std::size_t, I>{}), ...);
  return found;
}

// Whether the area `op` names, if any, is one of the drawing's `count`.
bool in_areas(const Op& op, std::size_t count) {
  return std::visit(
      [count](const auto& o) {
        // Decided at compile time for each alternative, so an operation that gains an `area` field
        // is checked without a change here.
        if constexpr (requires { o.area; }) {
          return o.area < count;
        } else {
          return true;
        }
      },
      op);
}

}  // namespace

// Writes the outer object by hand and leaves each area and operation to Writer::object, which
// lists their fields.
std::string drawing_json(const Drawing& d) {
  Writer w;
  w.out += "{\"width\":";
  w.number(d.width);
  w.out += ",\"height\":";
  w.number(d.height);
  w.out += ",\"areas\":[";
  for (std::size_t i = 0; i < d.areas.size(); ++i) {
    if (i > 0) w.out += ',';
    w.object(d.areas[i]);
  }
  w.out += "],\"ops\":[";
  for (std::size_t i = 0; i < d.ops.size(); ++i) {
    // The newline puts each operation on its own line; the parser skips it as a blank.
    if (i > 0) w.out += ",\n";
    // The variant's index picks the name, which is why kOpNames must follow the order of Op.
    std::visit([&](auto op) { w.object(op, kOpNames[d.ops[i].index()]); }, d.ops[i]);
  }
  w.out += "]}\n";
  return w.out;
}

// Parses the whole text into a tree first, then fills the drawing from it; any failure gives
// nullopt, never a partial drawing.
std::optional<Drawing> drawing_from_json(std::string_view json) {
  Json top;
  if (!Parser(json).document(top) || top.type != Json::Type::kObject) return std::nullopt;
  Drawing d;
  Reader r{top};
  r("width", d.width);
  r("height", d.height);
  const auto areas = top.members.find("areas");
  const auto ops = top.members.find("ops");
  if (!r.ok || areas == top.members.end() || ops == top.members.end() ||
      areas->second.type != Json::Type::kArray || ops->second.type != Json::Type::kArray)
    return std::nullopt;
  // The areas come before the operations, whose `area` is checked against the finished count.
  for (const Json& a : areas->second.items) {
    Reader area{a};
    fields_of(area, d.areas.emplace_back());
    if (!area.ok) return std::nullopt;
  }
  for (const Json& o : ops->second.items) {
    std::optional<Op> op = op_named(o, std::make_index_sequence<std::variant_size_v<Op>>{});
    if (!op || !in_areas(*op, d.areas.size())) return std::nullopt;
    d.ops.push_back(std::move(*op));
  }
  // An empty list is refused before kPageArea indexes it; the area there must be marked as the
  // page.
  if (d.areas.empty() || !d.areas[kPageArea].page) return std::nullopt;
  return d;
}

}  // namespace basrt

// A drawing as JSON, for a renderer outside the program (the page's canvas): the page's size, the
// plot areas, then every item in the order drawn, each an object with its kind ("path", "text",
// "marker") and its fields as drawing.h names them. A coordinate that is not finite is null (a
// path breaks there).
#pragma once

#include <string>

#include "common/devices/drawing.h"

namespace basrt {

std::string drawing_json(const Drawing& d);

// `v` as a JSON number that reads back to the same double, or null when it is not finite.
std::string json_number(double v);

// `s` as a JSON string.
std::string json_string(const std::string& s);

}  // namespace basrt

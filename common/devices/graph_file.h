// A drawing as a file, drawn by cairo as SVG or PNG.
//
// The same drawing gives the same bytes: the text is drawn from one font file, named when the
// program is built and loaded by its path (the system's font configuration plays no part), with
// fixed rendering options; the files carry no time or name of their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/devices/drawing.h"

namespace basrt {

enum class GraphFormat { kSvg, kPng };

// The format that a file name's extension asks for (".svg" or ".png", in any case), or nullopt.
std::optional<GraphFormat> graph_format_of(std::string_view path);

// "" when the font can be loaded and drawn with, else what is wrong: checked at start-up by a
// program that will write graphs.
std::string graph_font_fault();

// The bytes of `drawing` as a file, or "" with `why` set when cairo fails (the font file gone,
// no memory).
std::string render_drawing(const Drawing& drawing, GraphFormat format, std::string& why);

}  // namespace basrt

/*
 * Picks a graph's format from the last four characters of its path, so "plot.SVG" gives kSvg.
 */
#include "common/devices/graph_file.h"

namespace basrt {

std::optional<GraphFormat> graph_format_of(std::string_view path) {
  // Keeps size() - 4 from wrapping below zero.
  if (path.size() < 4) return std::nullopt;
  std::string ext(path.substr(path.size() - 4));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == ".svg") return GraphFormat::kSvg;
  if (ext == ".png") return GraphFormat::kPng;
  return std::nullopt;
}

}  // namespace basrt

// cairo and fontconfig as the graph files use them, and zlib, which deflates the PNG pages,
// opened the first time a graph is asked for rather than when the program starts: a program that
// draws no graph does not pay for loading them (with their own libraries, twice the start-up time
// and half again the memory of rangecalc). The declarations are Debian's own headers; only the
// calls are looked up.
#pragma once

#include <cairo-ft.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <zlib.h>

#include <string>

namespace basrt {

#define RADIOCALC_CAIRO_CALLS(X)           \
  X(cairo_arc)                             \
  X(cairo_clip)                            \
  X(cairo_close_path)                      \
  X(cairo_create)                          \
  X(cairo_destroy)                         \
  X(cairo_fill)                            \
  X(cairo_fill_preserve)                   \
  X(cairo_font_face_destroy)               \
  X(cairo_font_face_status)                \
  X(cairo_font_options_create)             \
  X(cairo_font_options_destroy)            \
  X(cairo_font_options_set_antialias)      \
  X(cairo_font_options_set_hint_metrics)   \
  X(cairo_font_options_set_hint_style)     \
  X(cairo_font_options_set_subpixel_order) \
  X(cairo_ft_font_face_create_for_pattern) \
  X(cairo_image_surface_create)            \
  X(cairo_image_surface_get_data)          \
  X(cairo_image_surface_get_stride)        \
  X(cairo_line_to)                         \
  X(cairo_move_to)                         \
  X(cairo_new_sub_path)                    \
  X(cairo_paint)                           \
  X(cairo_rectangle)                       \
  X(cairo_restore)                         \
  X(cairo_rotate)                          \
  X(cairo_save)                            \
  X(cairo_set_dash)                        \
  X(cairo_set_font_face)                   \
  X(cairo_set_font_options)                \
  X(cairo_set_font_size)                   \
  X(cairo_set_line_width)                  \
  X(cairo_set_source_rgb)                  \
  X(cairo_show_text)                       \
  X(cairo_status)                          \
  X(cairo_status_to_string)                \
  X(cairo_stroke)                          \
  X(cairo_surface_destroy)                 \
  X(cairo_surface_finish)                  \
  X(cairo_surface_flush)                   \
  X(cairo_surface_status)                  \
  X(cairo_svg_surface_create_for_stream)   \
  X(cairo_svg_surface_restrict_to_version) \
  X(cairo_svg_surface_set_document_unit)   \
  X(cairo_text_extents)                    \
  X(cairo_translate)

#define RADIOCALC_FONTCONFIG_CALLS(X) \
  X(FcPatternAddInteger)              \
  X(FcPatternAddString)               \
  X(FcPatternCreate)                  \
  X(FcPatternDestroy)

#define RADIOCALC_ZLIB_CALLS(X) \
  X(compress2)                  \
  X(compressBound)              \
  X(crc32)

// Every call of the three libraries that the graphs make, by its own name.
struct CairoCalls {
#define RADIOCALC_CALL_POINTER(name) decltype(&::name) name = nullptr;
  RADIOCALC_CAIRO_CALLS(RADIOCALC_CALL_POINTER)
  RADIOCALC_FONTCONFIG_CALLS(RADIOCALC_CALL_POINTER)
  RADIOCALC_ZLIB_CALLS(RADIOCALC_CALL_POINTER)
#undef RADIOCALC_CALL_POINTER
};

// The calls, the libraries opened on the first use and kept open to the end of the process; the
// same table every time after. nullptr, with `why` set, when a library or a call is missing.
const CairoCalls* cairo_calls(std::string& why);

}  // namespace basrt

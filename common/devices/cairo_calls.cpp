#include "common/devices/cairo_calls.h"

#include <dlfcn.h>

namespace basrt {

namespace {

// Debian's sonames of the libraries the headers belong to.
constexpr const char* kCairoLibrary = "libcairo.so.2";
constexpr const char* kFontconfigLibrary = "libfontconfig.so.1";
constexpr const char* kZlibLibrary = "libz.so.1";  // already loaded with cairo's libpng

struct Loaded {
  CairoCalls calls;
  std::string why;  // "" when every call was found
};

void* open_library(const char* name, std::string& why) {
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr && why.empty())
    why = std::string("cannot load ") + name + ": " + ::dlerror();
  return handle;
}

template <class Pointer>
void look_up(void* library, const char* name, Pointer& call, std::string& why) {
  if (library == nullptr) return;
  call = reinterpret_cast<Pointer>(::dlsym(library, name));
  if (call == nullptr && why.empty()) why = std::string("no ") + name + " in the library";
}

Loaded load() {
  Loaded l;
  void* cairo = open_library(kCairoLibrary, l.why);
  void* fontconfig = open_library(kFontconfigLibrary, l.why);
  void* zlib = open_library(kZlibLibrary, l.why);
#define RADIOCALC_LOOK_UP_CAIRO(name) look_up(cairo, #name, l.calls.name, l.why);
#define RADIOCALC_LOOK_UP_FONTCONFIG(name) look_up(fontconfig, #name, l.calls.name, l.why);
#define RADIOCALC_LOOK_UP_ZLIB(name) look_up(zlib, #name, l.calls.name, l.why);
  RADIOCALC_CAIRO_CALLS(RADIOCALC_LOOK_UP_CAIRO)
  RADIOCALC_FONTCONFIG_CALLS(RADIOCALC_LOOK_UP_FONTCONFIG)
  RADIOCALC_ZLIB_CALLS(RADIOCALC_LOOK_UP_ZLIB)
#undef RADIOCALC_LOOK_UP_CAIRO
#undef RADIOCALC_LOOK_UP_FONTCONFIG
#undef RADIOCALC_LOOK_UP_ZLIB
  return l;
}

}  // namespace

const CairoCalls* cairo_calls(std::string& why) {
  // Opened once per process and never changed after: the libraries stay loaded to the end.
  static const Loaded loaded = load();
  why = loaded.why;
  return loaded.why.empty() ? &loaded.calls : nullptr;
}

}  // namespace basrt

# Compiler settings of the WebAssembly build (the web preset, Debian's emscripten). The formulas
# evaluate in the software extended type; exceptions are real C++ exceptions. The C++ library's
# missing pieces come from compat/, a library of their own (web_platform).
add_compile_definitions(RADIOCALC_SOFT_EXTENDED=1 RADIOCALC_WEB=1)
# Optimised for size: the site's limit is 600 KB gzip'd for both programs and the page.
add_compile_options(-Oz -fexceptions)
# Waiting for a key unwinds to the page (asyncify) through the functions that may wait. No
# long double goes through printf (the network files' extended values have digits of their own,
# rf/number_text.h), so emscripten's smaller printf, which works in doubles, does.
set(RADIOCALC_WEB_LINK_OPTIONS
  -Oz
  -fexceptions
  -sASYNCIFY=1
  "-sASYNCIFY_IMPORTS=[\"radiocalc_wait\"]"
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=1)
add_link_options(${RADIOCALC_WEB_LINK_OPTIONS})

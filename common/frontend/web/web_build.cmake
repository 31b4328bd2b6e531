# Compiler settings of the WebAssembly build (the web preset, Debian's emscripten). The formulas
# evaluate in the software extended type; exceptions are real C++ exceptions. The C++ library's
# missing pieces come from compat/, a library of their own (web_platform).
add_compile_definitions(RADIOCALC_SOFT_EXTENDED=1 RADIOCALC_WEB=1)
# The exception model: js, emscripten's C++ exceptions in JavaScript (-fexceptions, the same
# module as -sDISABLE_EXCEPTION_CATCHING=0); kept, as the only one that is both whole and links
# with asyncify under Debian's emscripten 3.1.6 (the README's table, bench/web_answer_cost.py):
# wasm, WebAssembly's own (-fwasm-exceptions), compiles but binaryen's asyncify pass aborts on
# its try blocks at the link; allowed, catching limited to the functions of RADIOCALC_WEB_CATCHING
# (-sEXCEPTION_CATCHING_ALLOWED, tools/web_catchers.py), is 10 % smaller and 16 % cheaper an
# answer, but a function outside the list runs no destructors while an exception passes through
# it, and one that starts to catch does not until the list is made again.
set(RADIOCALC_WEB_EXCEPTIONS "js" CACHE STRING "The web build's exception model: js, wasm or allowed")
set(RADIOCALC_WEB_CATCHING "" CACHE FILEPATH "With allowed: a JSON list of the (mangled) functions that catch")
if(RADIOCALC_WEB_EXCEPTIONS STREQUAL "js")
  set(radiocalc_exceptions -fexceptions)
elseif(RADIOCALC_WEB_EXCEPTIONS STREQUAL "wasm")
  set(radiocalc_exceptions -fwasm-exceptions)
elseif(RADIOCALC_WEB_EXCEPTIONS STREQUAL "allowed")
  set(radiocalc_exceptions -fexceptions "-sEXCEPTION_CATCHING_ALLOWED=@${RADIOCALC_WEB_CATCHING}")
else()
  message(FATAL_ERROR "RADIOCALC_WEB_EXCEPTIONS is js, wasm or allowed, not ${RADIOCALC_WEB_EXCEPTIONS}")
endif()
# Optimised for size: the site's limit is 700 KB gzip'd for both programs and the page.
add_compile_options(-Oz ${radiocalc_exceptions})
# Waiting for a key unwinds to the page (asyncify) through the functions that may wait. No
# long double goes through printf (the network files' extended values have digits of their own,
# rf/number_text.h), so emscripten's smaller printf, which works in doubles, does.
set(RADIOCALC_WEB_LINK_OPTIONS
  -Oz
  ${radiocalc_exceptions}
  -sASYNCIFY=1
  "-sASYNCIFY_IMPORTS=[\"radiocalc_wait\"]"
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=1)
add_link_options(${RADIOCALC_WEB_LINK_OPTIONS})

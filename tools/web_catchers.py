#!/usr/bin/env python3
"""The functions of a web build that catch, as emscripten's EXCEPTION_CATCHING_ALLOWED reads them:

    web_catchers.py BUILD_WEB_DIR OUT.json

Every object file under BUILD_WEB_DIR (built with -fexceptions) is disassembled with
llvm-objdump; a function that calls __cxa_begin_catch is one that catches, under its mangled name
as it is after the optimiser's inlining (which is what the exceptions' lowering sees). The list
is only good for the sources it was made from: with the `allowed` exception model
(common/frontend/web/web_build.cmake) a function left out of it does not catch at all, and no
function outside it runs its destructors while an exception passes through it."""
import json
import os
import re
import subprocess
import sys

FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")


def catchers(build):
    found = set()
    for folder, _, names in os.walk(build):
        for name in names:
            if not name.endswith(".o") or "CMakeFiles" not in folder:
                continue
            text = subprocess.run(["llvm-objdump", "-d", "-r", os.path.join(folder, name)],
                                  capture_output=True, text=True, check=True).stdout
            function = None
            for line in text.splitlines():
                start = FUNCTION.match(line)
                if start:
                    function = start.group(1)
                elif function and "R_WASM_FUNCTION_INDEX_LEB" in line and "__cxa_begin_catch" in line:
                    found.add(function)
    return sorted(found)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    names = catchers(sys.argv[1])
    with open(sys.argv[2], "w") as f:
        json.dump(names, f, indent=0)
    print("%d functions that catch" % len(names))


if __name__ == "__main__":
    main()

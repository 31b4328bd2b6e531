#!/usr/bin/env bash
# tools/check_layers.py against a small tree: each wrong include is named with its file, its line
# and the rule, and the right ones pass.
set -euo pipefail
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
git init -q .
put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "${@:2}" > "$1"; }
put common/model/machine.h '#pragma once'
put common/model/font.cpp '#include "common/model/machine.h"' '#include "common/frontend/terminal/terminal.h"'
put common/console.h '#include "common/model/machine.h"' '#include "common/devices/png_dump.h"'
put common/devices/png_dump.h '#include "common/console.h"'
put common/frontend/terminal/terminal.h '#include "common/frontend.h"' '#include "common/frontend/keys/key_log.h"'
put common/frontend/keys/key_log.h '#include "common/frontend/line_ends.h"' '#include "common/app/app.h"'
put common/app/app.h '#include "common/frontend/terminal/terminal.h"'
put zdesign/flow.cpp '#include "zdesign/flow.h"' '#include "rangecalc/range.h"' '#include "common/console.h"'
put rangecalc/range.cpp '#include "common/model/machine.h"' '#include "common/numeric.h"'
put rf/band.cpp '#include "rf/section.h"' '#include "common/frontend/terminal/terminal.h"'
put rf/section.cpp '#include "common/devices/png_dump.h"' '#include "common/model/machine.h"'
put zmatch/main.cpp '#include "rf/section.h"' '#include "zdesign/design.h"'
git add -A
status=0
out=$(python3 "$check") || status=$?
expected="common/console.h:2: includes common/devices/png_dump.h: the services (common/*.h) may not include the devices (common/devices/), a layer above it
common/frontend/keys/key_log.h:2: includes common/app/app.h: the front-ends (common/frontend/) may not include the command line (common/app/), a layer above it
common/frontend/terminal/terminal.h:2: includes common/frontend/keys/key_log.h: common/frontend/terminal/ may not include its sibling common/frontend/keys/
common/model/font.cpp:2: includes common/frontend/terminal/terminal.h: the machine model (common/model/) may not include the front-ends (common/frontend/), a layer above it
rangecalc/range.cpp:1: includes common/model/machine.h: a program uses the services, never the machine model (common/model/)
rf/band.cpp:2: includes common/frontend/terminal/terminal.h: the RF library (rf/) may not include the front-ends (common/frontend/), a layer above it
rf/section.cpp:2: includes common/model/machine.h: the RF library uses the services, never the machine model
zdesign/flow.cpp:2: includes rangecalc/range.h: a program never includes another program
zmatch/main.cpp:2: includes zdesign/design.h: a program never includes another program
check_layers: 9 include(s) against the layers"
if [ "$status" -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "status $status, output:"; echo "$out"
  echo "expected:"; echo "$expected"
  diff <(echo "$out") <(echo "$expected") || true
  exit 1
fi
# The same tree with the wrong lines gone passes.
sed -i '2d' common/model/font.cpp common/console.h common/frontend/terminal/terminal.h \
  common/frontend/keys/key_log.h zdesign/flow.cpp rf/band.cpp rf/section.cpp zmatch/main.cpp
sed -i '1d' rangecalc/range.cpp
python3 "$check"
echo "check_layers: all cases as expected"

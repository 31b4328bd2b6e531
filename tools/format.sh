#!/usr/bin/env bash
# One .clang-format for the whole tree. `tools/format.sh` rewrites every C++ file in place;
# `tools/format.sh --check` changes nothing and fails, naming the files, when one is not formatted.
# The generated path-loss table is left as its generator writes it.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format
command -v "$format" >/dev/null || { echo "format: clang-format is not installed (tools/setup.sh)" >&2; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^rangecalc/path_tables_data\.cpp$')
if [ "${1:-}" = "--check" ]; then
  bad=()
  for f in "${files[@]}"; do
    "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    echo "format: not formatted (run tools/format.sh): ${bad[*]}" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
else
  "$format" -i "${files[@]}"
fi

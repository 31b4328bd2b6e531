#!/usr/bin/env bash
# Builds the fuzz targets (the "fuzz" preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 30), starting from its committed
# seeds in fuzz/corpus/<target>/. What the fuzzer adds goes to a scratch copy, so the committed
# corpus stays as it is. Any crash, sanitizer report, broken property, hang (10 s for one input)
# or leak fails the run; the input is kept as build-fuzz/findings/<target>-crash-... for
# fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
targets=(line_items number_format key_decoder zdesign_session rangecalc_session touchstone
         device_binding file_printer)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

findings=build-fuzz/findings
mkdir -p "$findings"
passed=0
failed=0
for t in "${targets[@]}"; do
  scratch=$(mktemp -d)
  cp fuzz/corpus/"$t"/* "$scratch"/
  echo "fuzz: $t for ${seconds} s"
  dict=()
  case "$t" in *_session) dict=(-dict=fuzz/session.dict) ;; touchstone) dict=(-dict=fuzz/touchstone.dict) ;; esac
  if build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/$t-" "${dict[@]}" \
       "$scratch" > "$findings/$t.log" 2>&1; then
    passed=$((passed + 1))
    grep -E '^stat::number_of_executed_units' "$findings/$t.log" || true
  else
    failed=$((failed + 1))
    echo "fuzz: $t FAILED; the end of its log:"
    tail -n 40 "$findings/$t.log"
  fi
  rm -rf "$scratch"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

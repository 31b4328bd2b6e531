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
         device_binding file_printer match)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

findings=build-fuzz/findings
mkdir -p "$findings"
rm -f "$findings"/*.status

# One target for SECONDS from a scratch copy of its seeds; the fuzzer's status goes to
# findings/<target>.status.
fuzz_one() {
  local t="$1" scratch dict=() status=0
  scratch=$(mktemp -d)
  cp fuzz/corpus/"$t"/* "$scratch"/
  case "$t" in *_session) dict=(-dict=fuzz/session.dict) ;; touchstone) dict=(-dict=fuzz/touchstone.dict) ;; esac
  build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/$t-" "${dict[@]}" \
    "$scratch" > "$findings/$t.log" 2>&1 || status=$?
  rm -rf "$scratch"
  echo "$status" > "$findings/$t.status"
}

# The targets run side by side, as many at a time as there are processors, each for the same
# SECONDS as when they ran one after another.
jobs=$(nproc)
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzz: $t for ${seconds} s"
  fuzz_one "$t" &
  running=$((running + 1))
done
wait

passed=0
failed=0
for t in "${targets[@]}"; do
  if [ "$(cat "$findings/$t.status")" = 0 ]; then
    passed=$((passed + 1))
    echo "fuzz: $t passed, $(grep -E '^stat::number_of_executed_units' "$findings/$t.log" || true)"
  else
    failed=$((failed + 1))
    echo "fuzz: $t FAILED; the end of its log:"
    tail -n 40 "$findings/$t.log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

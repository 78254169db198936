#!/usr/bin/env bash
# run_fuzz.sh BUILD_DIR SECONDS: seeds the corpus with the fixture songs and fuzzes the player for
# SECONDS. A crash leaves its input as BUILD_DIR/crash-* and fails the run.
set -euo pipefail
build="$1"
seconds="$2"
mkdir -p "$build/seeds" "$build/corpus"
"$build/make-fuzz-seeds" "$build/seeds"
"$build/player-fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
  -artifact_prefix="$build/" "$build/corpus" "$build/seeds" 2>"$build/fuzz.log" || {
  tail -n 60 "$build/fuzz.log" >&2
  exit 1
}
grep -E "^stat::number_of_executed_units|^Done" "$build/fuzz.log" || true

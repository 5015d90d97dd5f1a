#!/usr/bin/env bash
# Runs one fuzzer for a bounded time on a copy of its seed corpus, so that the
# source tree is never written; fails on a crash, a leak, a timeout or a
# property that does not hold, and names the input that showed it.
# usage: run_fuzzer.sh FUZZER SEED_FOLDER WORK_FOLDER SECONDS
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4

# Fresh seeds each time, so that a corpus grown by earlier runs cannot stretch
# this one past its time.
rm -rf "$work/corpus" "$work/findings"
mkdir -p "$work/corpus" "$work/findings"
cp "$seeds"/* "$work/corpus/"

status=0
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$work/corpus" || status=$?

shopt -s nullglob
findings=("$work/findings"/*)
if [[ $status -ne 0 || ${#findings[@]} -gt 0 ]]; then
  echo "run_fuzzer: $(basename "$fuzzer") failed (exit $status); reproducers: ${findings[*]:-none}" >&2
  exit 1
fi

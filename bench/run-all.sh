#!/usr/bin/env bash
# Runs every benchmark in one Wine session and prints each one's figures; the last line of
# each block is its ratio. Build first:
#   cmake --build BUILD --target bench TelvaneHost Tools suite_package
#   bench/run-all.sh [BUILD [BEFORE_BIN]]
# BEFORE_BIN: bin/ of an older build (with its bench target built), measured side by side as
# "before" where it applies. Each benchmark is stopped after TELVANE_BENCH_LIMIT seconds
# (default 1200); one that fails or is stopped is reported and the others still run. The
# exit code is the number of benchmarks that did not finish.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/x86_64}" && pwd) || exit 2
before=${2:-}
[ -n "$before" ] && { before=$(cd "$before" && pwd) || exit 2; }
limit=${TELVANE_BENCH_LIMIT:-1200}
arch=x86_64
[ -e /lib/ld-linux.so.2 ] && [[ $build != *x86_64* ]] && arch=i686
session=$build/bench-session
"$here/../tests/harness/wine-session.sh" start "$session" "$arch" >/dev/null || exit 2
trap '"$here/../tests/harness/wine-session.sh" stop "$session"' EXIT
export TELVANE_SESSION=$session
extra=()
[ -n "$before" ] && extra=(--before "$before")
failed=0
start=$(date +%s)

# run NAME ARGS...: one benchmark, bounded in time; its figures go to the output as they come.
run() {
  local name=$1
  shift
  echo "== $name (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  local t0=$SECONDS status=0
  timeout --kill-after=30 "$limit" python3 "$here/$name.py" --build "$build" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    [ "$status" -eq 124 ] && echo "$name: stopped after $limit s" || echo "$name: failed with exit code $status"
  fi
  echo "($name took $((SECONDS - t0)) s)"
}

run host_startup "${extra[@]}"
run host_ping "${extra[@]}"
run host_fanout "${extra[@]}"
run host_closes
# At most 60 s a run, so the three runs of each server stay within a few minutes.
run host_throughput "${extra[@]}" --limit 60
run setup_script "${extra[@]}"
run setup_extraction "${extra[@]}"
run setup_startup
echo "all benchmarks: $(($(date +%s) - start)) s, $failed did not finish; load average $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed

#!/usr/bin/env bash
# Builds both targets and runs every test: native under AddressSanitizer and
# UndefinedBehaviorSanitizer, win32 under Wine; the thread-safety tests natively under
# ThreadSanitizer; then a short fuzz run. Prints ctest's summaries and the time of each phase.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
status=0
timings=()

# timed <label> <command...>: runs the command and records how long it took.
timed() {
  local label=$1 t0=$SECONDS rc
  shift
  "$@"
  rc=$?
  timings+=("$(printf '%-16s %5d s%s' "$label" $((SECONDS - t0)) "$([ $rc -eq 0 ] || echo '  (failed)')")")
  return $rc
}

build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

report() {
  echo "== time of each phase ($jobs cores)"
  printf '%s\n' "${timings[@]}"
  printf '%-16s %5d s\n' total "$SECONDS"
}

timed setup bash scripts/setup.sh || { report; exit 1; }

for target in native win32; do
  echo "== building $target"
  timed "build $target" build "$target" || { echo "== $target: build failed"; report; exit 1; }
done

for target in native win32; do
  echo "== testing $target"
  timed "test $target" ctest --preset "$target" -j "$jobs" || status=1
done

echo "== building and testing tsan"
if timed "build tsan" build tsan; then
  timed "test tsan" ctest --preset tsan -j "$jobs" --no-tests=ignore || status=1
else
  echo "== tsan: build failed"; status=1
fi

echo "== fuzz smoke"
timed "fuzz smoke" bash scripts/fuzz-smoke.sh || status=1

report
[ $status -eq 0 ] && echo "== all tests passed" || echo "== some tests failed"
exit $status

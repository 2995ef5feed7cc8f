#!/usr/bin/env bash
# Builds both targets and runs every test: native under AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread-safety tests natively under ThreadSanitizer, a short
# fuzz run, and last win32 under Wine, whose Qt builds meanwhile on a fresh machine. Prints
# ctest's summaries and the time of each phase.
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

# Every target compiles its files in batches here (DK_UNITY natively, DK_TEST_UNITY for the
# test programs of every tree), and the test programs without optimisation (DK_TEST_NOOPT; the
# libraries they test keep theirs).
build() {
  cmake --preset "$1" -DDK_UNITY=ON -DDK_TEST_UNITY=ON -DDK_TEST_NOOPT=ON >/dev/null &&
    cmake --build --preset "$1" -j "$jobs"
}

# build_and_test <tree>: builds the tree and, when it built, runs its tests.
build_and_test() {
  echo "== building $1"
  if timed "build $1" build "$1"; then
    echo "== testing $1"
    timed "test $1" ctest --preset "$1" -j "$jobs" --no-tests=ignore || status=1
  else
    echo "== $1: build failed"; status=1
  fi
}

report() {
  echo "== time of each phase ($jobs cores)"
  printf '%s\n' "${timings[@]}"
  printf '%-16s %5d s\n' total "$SECONDS"
}

# Compilers spend much of their time faulting in fresh memory a small page at a time. Where
# transparent huge pages are only given on request, the run asks for them for every process
# and puts the setting back when it ends (DK_KEEP_THP=1 leaves it alone).
thp=/sys/kernel/mm/transparent_hugepage/enabled
thp_was=$(sed -n 's/.*\[\(.*\)\].*/\1/p' "$thp" 2>/dev/null)
if [ "${DK_KEEP_THP:-0}" != 1 ] && [ "$thp_was" = madvise ] && [ -w "$thp" ] && echo always >"$thp" 2>/dev/null; then
  echo "== transparent huge pages: always while the tests run (were: madvise)"
  trap 'echo madvise >"$thp"' EXIT
fi

# Qt for win32 is needed by the win32 tree only: on a fresh machine it builds in the
# background while the other packages install and the other trees build and run, which fills
# the cores that the package installation and Qt's configure steps leave idle. First come the
# packages it needs and its source; its build's output goes to build/setup-qt.log.
timed "setup Qt source" bash scripts/setup.sh --qt-source || { report; exit 1; }
mkdir -p build
(
  t0=$SECONDS
  bash scripts/setup.sh --qt-build >build/setup-qt.log 2>&1
  echo "$? $((SECONDS - t0))" >build/setup-qt.status
) &
qt_setup=$!

timed "setup packages" bash scripts/setup.sh --packages-only || { wait $qt_setup; report; exit 1; }

build_and_test native
build_and_test tsan

echo "== fuzz smoke"
timed "fuzz smoke" bash scripts/fuzz-smoke.sh || status=1

wait $qt_setup
read -r qt_rc qt_seconds <build/setup-qt.status 2>/dev/null || { qt_rc=1; qt_seconds=0; }
timings+=("$(printf '%-16s %5d s%s' "setup Qt (bg)" "$qt_seconds" "$([ "$qt_rc" = 0 ] || echo '  (failed)')")")
cat build/setup-qt.log
if [ "$qt_rc" = 0 ]; then
  build_and_test win32
else
  echo "== win32: the Qt build failed (build/setup-qt.log)"; status=1
fi

report
[ $status -eq 0 ] && echo "== all tests passed" || echo "== some tests failed"
exit $status

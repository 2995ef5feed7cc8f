#!/usr/bin/env bash
# Builds both targets and runs every test: native under AddressSanitizer and
# UndefinedBehaviorSanitizer, win32 under Wine; the thread-safety tests natively under
# ThreadSanitizer; then a short fuzz run. Prints ctest's summaries.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
status=0

build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

for target in native win32; do
  echo "== building $target"
  build "$target" || { echo "== $target: build failed"; exit 1; }
done

for target in native win32; do
  echo "== testing $target"
  ctest --preset "$target" -j "$jobs" || status=1
done

echo "== building and testing tsan"
if build tsan; then
  ctest --preset tsan -j "$jobs" --no-tests=ignore || status=1
else
  echo "== tsan: build failed"; status=1
fi

if [ -x scripts/fuzz-smoke.sh ]; then
  echo "== fuzz smoke"
  bash scripts/fuzz-smoke.sh || status=1
fi

[ $status -eq 0 ] && echo "== all tests passed" || echo "== some tests failed"
exit $status

#!/usr/bin/env bash
# Installs everything, builds both targets and runs the main job on each: the core's smoke
# program natively and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
for target in native win32; do
  cmake --preset "$target" >/dev/null
  cmake --build --preset "$target" -j "$jobs"
done

echo "== native"
build/native/core/coresmoke
echo "== win32"
cmake/wine-run.sh build/win32/core/coresmoke.exe

#!/usr/bin/env bash
# Installs everything, builds both targets and runs the main job: the project's own test
# library, built for Windows, packed into a ".dsb" by the native codepacker and by
# codepacker.exe under Wine; the two files are listed and must be the same.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
for target in native win32; do
  cmake --preset "$target" >/dev/null
  cmake --build --preset "$target" -j "$jobs"
done

root=$(pwd)
work=build/pack
rm -rf "$work"
mkdir -p "$work/native" "$work/win32"
for target in native win32; do
  cp build/win32/tools/codepacker/dkpacktest.dll "$work/$target/"
done

echo "== native codepacker"
(cd "$work/native" && "$root/build/native/tools/codepacker/codepacker" -c dkpacktest -t DRVR)
echo "== codepacker.exe under Wine"
(cd "$work/win32" && "$root/cmake/wine-run.sh" "$root/build/win32/tools/codepacker/codepacker.exe" -c dkpacktest -t DRVR)

ls -l "$work"/native "$work"/win32
cmp "$work/native/dkpacktest.dsb" "$work/win32/dkpacktest.dsb"
echo "== both codepackers wrote the same dkpacktest.dsb"

#!/usr/bin/env bash
# Builds every libFuzzer target twice, 64-bit (build/fuzz64) and 32-bit (build/fuzz32, -m32,
# where bounds checks that wrap show), and runs each briefly from its seed corpus. Fails when a
# build fails or a target finds a crash, a leak or undefined behaviour.
# Environment: FUZZ_SECONDS (per target and width; default 10, or 5 on machines of two cores
# or fewer, where the whole test run must stay short), FUZZ_RUNS (cap, default 2000000).
set -uo pipefail
cd "$(dirname "$0")/.."

runs=${FUZZ_RUNS:-2000000}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ "$(nproc 2>/dev/null || echo 2)" -le 2 ]; then default_seconds=5; else default_seconds=10; fi
seconds=${FUZZ_SECONDS:-$default_seconds}
status=0

for width in 64 32; do
  tree=build/fuzz$width
  mkdir -p "$tree"
  flags=()
  if [ "$width" = 32 ]; then
    flags=(-DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32
           -DCMAKE_EXE_LINKER_FLAGS=-m32 -DCMAKE_SHARED_LINKER_FLAGS=-m32)
  fi
  echo "== fuzz $width-bit: configuring $tree"
  if ! cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
       -DDK_FUZZERS=ON -DDK_SANITIZE=OFF -DDK_BENCHMARKS=OFF "${flags[@]}" >"$tree/configure.log" 2>&1; then
    cat "$tree/configure.log"; echo "== fuzz $width-bit: configure failed"; status=1; continue
  fi
  if ! cmake --build "$tree" --target dk_fuzzers -j "$jobs"; then
    echo "== fuzz $width-bit: build failed"; status=1; continue
  fi
  if [ ! -s "$tree/fuzzers.txt" ]; then
    echo "== fuzz $width-bit: no fuzz targets"; continue
  fi
  while read -r name binary corpus; do
    work="$tree/corpus/$name"
    mkdir -p "$work"
    echo "== fuzz $width-bit: $name (${seconds}s, at most $runs runs)"
    # New inputs go into the tree's own folder; the committed seeds are only read.
    if "$binary" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$tree/" "$work" "$corpus" >"$tree/$name.log" 2>&1 </dev/null; then
      tail -n 1 "$tree/$name.log"
    else
      tail -n 60 "$tree/$name.log"
      echo "== fuzz $width-bit: $name FAILED (artifact and log in $tree)"
      status=1
    fi
  done <"$tree/fuzzers.txt"
done

[ $status -eq 0 ] && echo "== fuzz smoke passed" || echo "== fuzz smoke failed"
exit $status

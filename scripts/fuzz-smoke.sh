#!/usr/bin/env bash
# Builds every libFuzzer target twice, 64-bit (preset fuzz64) and 32-bit (preset fuzz32, -m32,
# where bounds checks that wrap show), and runs each briefly from its seed corpus, as many at a
# time as there are cores. Fails when a build fails or a target finds a crash, a leak or
# undefined behaviour.
# Environment: FUZZ_SECONDS (per target and width; default 10, or 5 on machines of two cores
# or fewer, where the whole test run must stay short), FUZZ_RUNS (cap, default 2000000),
# FUZZ_JOBS (targets run at once, default the number of cores).
set -uo pipefail
cd "$(dirname "$0")/.."

cores=$(nproc 2>/dev/null || echo 2)
runs=${FUZZ_RUNS:-2000000}
jobs=${FUZZ_JOBS:-$cores}
if [ "$cores" -le 2 ]; then default_seconds=5; else default_seconds=10; fi
seconds=${FUZZ_SECONDS:-$default_seconds}
status=0

# Where 32-bit programs run only through qemu's user-mode emulator, LeakSanitizer cannot stop
# the process's threads to scan them and the program never exits: the 32-bit runs check
# everything but leaks there (the 64-bit runs still check leaks).
# Where the program formats cannot be read (binfmt_misc not mounted, as in many containers),
# emulation cannot be ruled out, so the 32-bit runs go without leak checks there too.
emulated_i386() {
  local formats=/proc/sys/fs/binfmt_misc
  [ -r "$formats/status" ] || return 0
  [ -r "$formats/qemu-i386" ] && [ "$(head -n 1 "$formats/qemu-i386")" = enabled ]
}

# run_target <tree> <name> <binary> <corpus> [environment...]: one bounded run; its log is
# kept in the tree. New inputs go into the tree's own folder; the committed seeds are only read.
run_target() {
  local tree=$1 name=$2 binary=$3 corpus=$4 work=$1/corpus/$2
  shift 4
  mkdir -p "$work"
  # Bounded from outside too: a target that does not end soon after its time fails the run
  # instead of holding it.
  timeout -k 10 $((seconds + 120)) env "$@" "$binary" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$tree/" "$work" "$corpus" >"$tree/$name.log" 2>&1 </dev/null
  echo $? >"$tree/$name.status"
}

for width in 64 32; do
  preset=fuzz$width tree=build/fuzz$width
  mkdir -p "$tree"
  echo "== fuzz $width-bit: configuring $tree"
  if ! cmake --preset "$preset" -DDK_UNITY=ON >"$tree/configure.log" 2>&1; then
    cat "$tree/configure.log"; echo "== fuzz $width-bit: configure failed"; status=1; continue
  fi
  if ! cmake --build --preset "$preset" -j "$cores"; then
    echo "== fuzz $width-bit: build failed"; status=1; continue
  fi
  if [ ! -s "$tree/fuzzers.txt" ]; then
    echo "== fuzz $width-bit: no fuzz targets"; continue
  fi

  environment=()
  if [ "$width" = 32 ] && emulated_i386; then
    environment=(ASAN_OPTIONS=detect_leaks=0)
    echo "== fuzz 32-bit: emulated (or cannot tell), so without leak checks"
  fi
  echo "== fuzz $width-bit: each target ${seconds}s (at most $runs runs), $jobs at a time"
  names=()
  while read -r name binary corpus; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    rm -f "$tree/$name.status"
    run_target "$tree" "$name" "$binary" "$corpus" "${environment[@]}" &
    names+=("$name")
  done <"$tree/fuzzers.txt"
  wait
  for name in "${names[@]}"; do
    if [ "$(cat "$tree/$name.status" 2>/dev/null)" = 0 ]; then
      echo "$name: $(tail -n 1 "$tree/$name.log")"
    else
      tail -n 60 "$tree/$name.log"
      echo "== fuzz $width-bit: $name FAILED (artifact and log in $tree)"
      status=1
    fi
  done
done

[ $status -eq 0 ] && echo "== fuzz smoke passed" || echo "== fuzz smoke failed"
exit $status

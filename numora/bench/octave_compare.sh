#!/usr/bin/env bash
# Parse rate of NumoraFront's parsegen against Octave's own parser (__parse_file__) on the same
# generated script text, in one run: prints both rates in MB/s and their ratio for each size.
#
#   numora/bench/octave_compare.sh [BUILD_DIR] [SIZES_MB...]
#
# BUILD_DIR is a tree of the bench preset holding numora/numora_bench (default build/bench
# under the repository). SIZES_MB defaults to "1 10". The text is written by numora_bench's
# generator, so nothing of Octave's own scripts is used. Installs Debian's octave package when
# octave-cli is missing; nothing else of the project needs Octave.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10)
bench=$build/numora/numora_bench
[ -x "$bench" ] || { echo "no $bench: build the numora_bench target of the bench preset" >&2; exit 1; }

if ! command -v octave-cli > /dev/null; then
  echo "installing octave (Debian package) for the comparison..." >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends octave > /dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Repetitions per measurement: enough for a stable figure, few enough for the 10 MB text.
reps=${NUMORA_COMPARE_REPS:-3}

printf '%-8s %16s %16s %8s %22s %8s\n' size "Octave MB/s" "parsegen MB/s" ratio \
  "parsegen plain MB/s" ratio
for mb in "${sizes[@]}"; do
  # The script's name must be a valid Octave identifier.
  text=$work/numora_compare_$mb.m
  "$bench" --write-corpus="$text" --corpus-bytes=$((mb * 1048576))
  bytes=$(stat -c %s "$text")

  # Octave: one parse to load the parser, then the timed repetitions.
  octave_seconds=$(octave-cli --norc --no-history --quiet --eval "
    f = '$text'; __parse_file__ (f);
    t = tic; for i = 1:$reps, __parse_file__ (f); end
    printf ('%.6f\n', toc (t) / $reps);" | tail -n 1)

  # parsegen on the same bytes, through the project's host memory and through a plain one.
  csv=$(NUMORA_BENCH_TEXT=$text "$bench" --benchmark_filter='^BM_ParsegenFile' \
          --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
          --benchmark_min_time=0.001 --benchmark_format=csv 2> /dev/null)
  rate() {  # the mean bytes per second of the named benchmark, in MB/s
    printf '%s\n' "$csv" | awk -F, -v n="\"$1/process_time/real_time_mean\"" \
      '$1 == n { printf "%.3f", $6 / 1e6 }'
  }
  numora=$(rate BM_ParsegenFile)
  plain=$(rate BM_ParsegenFilePlainHost)
  octave=$(awk -v b="$bytes" -v s="$octave_seconds" 'BEGIN { printf "%.3f", b / s / 1e6 }')
  printf '%-8s %16s %16s %8s %22s %8s\n' "${mb}MB" "$octave" "$numora" \
    "$(awk -v a="$numora" -v b="$octave" 'BEGIN { printf "%.2fx", a / b }')" "$plain" \
    "$(awk -v a="$plain" -v b="$octave" 'BEGIN { printf "%.2fx", a / b }')"
done

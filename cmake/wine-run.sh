#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's own prefix, made once on first use.
# The build tree is found from the program's path (its nearest folder holding CMakeCache.txt).
set -euo pipefail
prog=$1; shift
dir=$(cd "$(dirname "$prog")" && pwd)
build=$dir
while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
[ -f "$build/CMakeCache.txt" ] || build=$dir

export WINEPREFIX="${DK_WINEPREFIX:-$build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win32
unset DISPLAY

# Wine hands a variable named WINE<name> to the Windows program as <name> and passes no QT_*
# variable of its own: each QT_* setting of the caller goes through that way. Qt programs run
# offscreen by default, with the fonts the setup installs (the offscreen platform looks for them
# beside Qt otherwise) and Qt's warnings on stderr.
for var in $(compgen -e QT_); do
  if [ -z "$(printenv "WINE$var")" ]; then export "WINE$var=${!var}"; fi
done
export WINEQT_QPA_PLATFORM=${WINEQT_QPA_PLATFORM:-offscreen}
export WINEQT_QPA_FONTDIR=${WINEQT_QPA_FONTDIR:-Z:/usr/share/fonts/truetype/dejavu}
export WINEQT_FORCE_STDERR_LOGGING=${WINEQT_FORCE_STDERR_LOGGING:-1}

if [ ! -f "$WINEPREFIX/.dk-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.dk-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.dk-ready"
  fi
  exec 9>&-
fi

# Wine's server and the service programs that the first program of a prefix starts (services.exe,
# explorer.exe) keep that program's standard error open until the last program of the prefix has
# ended, so a caller that reads the output to its end (CTest) would wait for other programs. The
# program writes its standard error into a file instead, which is relayed while it runs; it
# keeps the caller's standard input.
errors=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$errors"' EXIT
wine "$prog" "$@" 2>"$errors" <&0 &
program=$!
trap 'kill "$program" 2>/dev/null' TERM INT HUP
tail -n +1 -s 0.1 -f --pid="$program" "$errors" >&2 &
relay=$!
status=0
wait "$program" || status=$?
wait "$relay" || true
exit "$status"

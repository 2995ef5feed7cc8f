#!/usr/bin/env bash
# Installs every build and test dependency on a Debian 12 machine (run as root).
# Does nothing when everything is already there. The test run splits the work so that Qt
# builds while the other packages install and the other trees build:
#   --qt-source      only what Qt's build needs: its packages and its patched source
#   --qt-build       only the Qt build, from that source (no package is installed)
#   --packages-only  every package, and no Qt
set -euo pipefail

mode=all
case "${1:-}" in
  "") ;;
  --qt-source | --qt-build | --packages-only) mode=${1#--} ;;
  *) echo "usage: $0 [--qt-source | --qt-build | --packages-only]" >&2; exit 2 ;;
esac

# What building Qt for win32 needs: a host compiler for its tools, and the i686 cross compiler.
qt_packages=(build-essential g++-mingw-w64-i686-posix binutils-mingw-w64-i686)

packages=(
  build-essential cmake ninja-build pkg-config git
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-tools
  wine wine32:i386 wine64
  qtbase5-dev
  libantlr-dev antlr
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev ccache
  clang libclang-rt-14-dev g++-multilib
  xvfb xauth
  fonts-dejavu-core
)


# 32-bit Wine needs a kernel that runs i386 programs. Where it cannot (64-bit-only hosts),
# they run through qemu's user-mode emulator; bookworm's qemu 7.2 cannot hold Wine's
# address-space layout, the backports' qemu can.
runs_i386() {
  local probe=/usr/lib/wine/wineserver32
  [ -x "$probe" ] || return 0
  "$probe" --version >/dev/null 2>&1
  [ $? -ne 126 ]
}
qemu_ok() {
  command -v qemu-i386 >/dev/null && qemu-i386 --version | grep -qE 'version ([89]|[1-9][0-9])\.'
}

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: $1 needs root" >&2
    exit 1
  fi
}

. /etc/os-release

# debian_source <deb|deb-src> <suite>: "URI KEYRING" of the first of the machine's own apt
# sources (one-line or deb822 form) that serves that suite's main component; the keyring is
# empty where the source names none. Prints nothing when no source does.
debian_source() {
  local files=() f
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  ((${#files[@]})) || return 0
  awk -v type="$1" -v suite="$2" '
    function has(list, word,   n, i, a) {
      n = split(list, a)
      for (i = 1; i <= n; i++) if (a[i] == word) return 1
      return 0
    }
    function found(uri, key) { if (!done) print uri, key; done = 1; exit }
    function stanza_end(   u) {
      if (uris != "" && enabled != "no" && has(types, type) && has(suites, suite) && has(comps, "main")) {
        split(uris, u); found(u[1], key)
      }
      uris = types = suites = comps = key = enabled = ""
    }
    FNR == 1 { stanza_end() }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[ \t]*#/) next
      if ($0 ~ /^[ \t]*$/) { stanza_end(); next }
      if ($0 ~ /^[ \t]/) next
      field = tolower($0); sub(/[ \t]*:.*/, "", field)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (field == "types") types = value
      else if (field == "uris") uris = value
      else if (field == "suites") suites = value
      else if (field == "components") comps = value
      else if (field == "enabled") enabled = tolower(value)
      else if (field == "signed-by" && value ~ /^\//) key = value
      next
    }
    {
      line = $0; sub(/#.*/, "", line)
      n = split(line, w)
      if (n < 4 || w[1] != type) next
      i = 2; k = ""
      if (w[2] ~ /^\[/) {
        for (; i <= n; i++) {
          opt = w[i]; gsub(/[][]/, "", opt)
          if (opt ~ /^signed-by=/) { k = opt; sub(/^signed-by=/, "", k) }
          if (w[i] ~ /\]$/) break
        }
        i++
      }
      if (w[i + 1] != suite) next
      for (j = i + 2; j <= n; j++) if (w[j] == "main") found(w[i], k)
    }
    END { stanza_end() }
  ' "${files[@]}"
}

# install_packages <package...>: installs those of them that are missing.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  need_root "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

case $mode in
  all | packages-only) install_packages "${packages[@]}"; all_packages=1 ;;
  qt-source) install_packages "${qt_packages[@]}"; all_packages=0 ;;
  qt-build) all_packages=0 ;;
esac

# An emulator registered earlier must be one that can hold Wine, too.
if [ $all_packages -eq 1 ] && { ! runs_i386 || { [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && ! qemu_ok; }; }; then
  if ! qemu_ok; then
    need_root "installing qemu-user"
    read -r uri keyring < <(debian_source deb "$VERSION_CODENAME") || true
    [ -n "$uri" ] || { echo "setup: no apt source serves Debian $VERSION_CODENAME" >&2; exit 1; }
    src=/etc/apt/sources.list.d/${VERSION_CODENAME}-backports.sources
    if [ ! -f "$src" ]; then
      printf 'Types: deb\nURIs: %s\nSuites: %s-backports\nComponents: main\nSigned-By: %s\n' \
        "$uri" "$VERSION_CODENAME" "${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}" > "$src"
    fi
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends -t "${VERSION_CODENAME}-backports" qemu-user
  fi
  need_root "registering the i386 program format"
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  [ -e "$binfmt/qemu-i386" ] && echo -1 > "$binfmt/qemu-i386"
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:OCF' \
    > "$binfmt/register"
  runs_i386 || { echo "setup: i386 programs still cannot run" >&2; exit 1; }
fi

# The i686 compiler must be the posix-threads flavour: std::thread and std::mutex need it.
if [ "$mode" != qt-build ] && command -v update-alternatives >/dev/null; then
  for tool in gcc g++; do
    cur=$(update-alternatives --query "i686-w64-mingw32-$tool" 2>/dev/null | sed -n 's/^Value: //p')
    if [ "$cur" != "/usr/bin/i686-w64-mingw32-$tool-posix" ] && [ -x "/usr/bin/i686-w64-mingw32-$tool-posix" ]; then
      [ "$(id -u)" -eq 0 ] && update-alternatives --set "i686-w64-mingw32-$tool" "/usr/bin/i686-w64-mingw32-$tool-posix" >/dev/null || true
    fi
  done
fi

# Source packages (Qt's for the win32 build here, ANTLR's for the win32 build tree) come
# through a deb-src entry for the same address that serves the Debian release.
if [ "$mode" != qt-build ] && [ -z "$(debian_source deb-src "$VERSION_CODENAME")" ]; then
  need_root "adding a deb-src source"
  read -r uri keyring < <(debian_source deb "$VERSION_CODENAME") || true
  [ -n "$uri" ] || { echo "setup: no apt source serves Debian $VERSION_CODENAME" >&2; exit 1; }
  {
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n' "$uri" "$VERSION_CODENAME"
    [ -z "$keyring" ] || printf 'Signed-By: %s\n' "$keyring"
  } > "/etc/apt/sources.list.d/${VERSION_CODENAME}-src.sources"
fi
if [ "$mode" != qt-build ] && ! apt-cache showsrc qtbase-opensource-src 2>/dev/null | grep -q '^Package:'; then
  need_root "reading the source package index"
  apt-get update -qq
fi

[ "$mode" = packages-only ] && exit 0

# Qt 5 for the win32 target, built from Debian's source with the upstream fixes Debian
# backports, once per machine: the folder's name carries the version and a hash of the
# configure options, and a marker written last tells a finished build.
qt_conf=$(cd "$(dirname "$0")/.." && pwd)/cmake/qt5-win32.conf
qt_version=$(sed -n 's/^version=//p' "$qt_conf")
qt_prefix=/opt/dk-qt5-${qt_version}-i686-$(sha256sum "$qt_conf" | cut -c1-12)
qt_marker=$qt_prefix/.dk-complete
qt_work=$qt_prefix.work qt_log=$qt_prefix.log
qt_fetched=$qt_work/.fetched

# qt_fetch: the source package, unpacked into the work folder with the upstream fixes applied.
qt_fetch() {
  local src patch
  rm -rf "$qt_work"
  mkdir -p "$qt_work"
  (
    set -euo pipefail
    cd "$qt_work"
    apt-get source --download-only qtbase-opensource-src
    upstream=$(ls qtbase-opensource-src_*.dsc | sed -n 's/^[^_]*_\([0-9.]*\)+.*/\1/p')
    if [ "$upstream" != "$qt_version" ]; then
      echo "the source package holds Qt $upstream, not $qt_version" >&2
      exit 1
    fi
    tar -xf qtbase-opensource-src_*.orig.tar.*
    src=$(find . -maxdepth 1 -type d -name 'qtbase-*' | head -n1)
    tar -xf qtbase-opensource-src_*.debian.tar.* -C "$src"
    # Only the "Backported from upstream" section of the series: the fixes taken from later
    # Qt releases. Debian's own integration patches are left out.
    awk '/^#/ { on = ($0 ~ /^# *Backported from upstream/); next }
         /^[ \t]*$/ { next }
         on { print $1 }' "$src/debian/patches/series" > patches.txt
    [ -s patches.txt ] || { echo "no backported patches found in the series" >&2; exit 1; }
    while read -r patch; do
      echo "applying $patch"
      patch -d "$src" -p1 -N --batch -s < "$src/debian/patches/$patch"
    done < patches.txt
    echo "${src#./}" > "$qt_fetched"
  ) > "$qt_log" 2>&1 || { tail -n 30 "$qt_log" >&2; echo "setup: fetching Qt's source failed (log: $qt_log)" >&2; exit 1; }
}

# qt_build: configures, builds and installs the fetched source.
qt_build() {
  local src flags
  mapfile -t flags < <(grep -v -e '^#' -e '^version=' -e '^[[:space:]]*$' "$qt_conf" | tr ' ' '\n')
  echo "setup: building Qt $qt_version for win32 into $qt_prefix (log: $qt_log)"
  src=$(cat "$qt_fetched")
  rm -rf "$qt_prefix" "$qt_work/build"
  mkdir -p "$qt_work/build"
  (
    set -euo pipefail
    cd "$qt_work/build"
    # configure bootstraps qmake with make: let that use every core too
    MAKEFLAGS="-j$(nproc)" "../$src/configure" -prefix "$qt_prefix" "${flags[@]}"
    make -j "$(nproc)"
    make install
  ) >> "$qt_log" 2>&1 || { tail -n 30 "$qt_log" >&2; echo "setup: the Qt build failed (log: $qt_log)" >&2; exit 1; }
  date -u '+%F %T' > "$qt_marker"
  rm -rf "$qt_work"
  echo "setup: Qt built into $qt_prefix"
}

if [ ! -f "$qt_marker" ]; then
  need_root "building Qt for win32"
  mkdir -p /opt
  exec 8>"$qt_prefix.lock"
  flock 8
  if [ ! -f "$qt_marker" ]; then
    [ -f "$qt_fetched" ] || qt_fetch
    [ "$mode" = qt-source ] || qt_build
  fi
  exec 8>&-
fi

#!/usr/bin/env bash
# Installs every build and test dependency on a Debian 12 machine (run as root).
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386 wine64
  qtbase5-dev
  libantlr-dev antlr
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  clang libclang-rt-14-dev g++-multilib
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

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

if ((${#missing[@]})); then
  need_root "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# An emulator registered earlier must be one that can hold Wine, too.
if ! runs_i386 || { [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && ! qemu_ok; }; then
  if ! qemu_ok; then
    need_root "installing qemu-user"
    . /etc/os-release
    src=/etc/apt/sources.list.d/${VERSION_CODENAME}-backports.sources
    if [ ! -f "$src" ]; then
      printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: %s-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$VERSION_CODENAME" > "$src"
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
if command -v update-alternatives >/dev/null; then
  for tool in gcc g++; do
    cur=$(update-alternatives --query "i686-w64-mingw32-$tool" 2>/dev/null | sed -n 's/^Value: //p')
    if [ "$cur" != "/usr/bin/i686-w64-mingw32-$tool-posix" ] && [ -x "/usr/bin/i686-w64-mingw32-$tool-posix" ]; then
      [ "$(id -u)" -eq 0 ] && update-alternatives --set "i686-w64-mingw32-$tool" "/usr/bin/i686-w64-mingw32-$tool-posix" >/dev/null || true
    fi
  done
fi

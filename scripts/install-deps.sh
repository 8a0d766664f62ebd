#!/usr/bin/env bash
# Installs the Debian packages one use of Kestrel needs, by group:
#   run    building and running the program (the default)
#   test   the test tools on top (GoogleTest, Xvfb, PulseAudio, XKB tools, a
#          window manager and a tray for the desktop journeys, and the
#          package checkers: lintian, desktop-file-utils, appstream, the
#          session bus clients busctl, gdbus and dbus-python that call the program,
#          python3-dbusmock standing in for logind on a private system bus,
#          the accessibility bus (at-spi2-core) and a screen-reader client
#          (python3-pyatspi) for the accessibility journey, and
#          node and npm for the lighting-program journey's npm client, and
#          a headless Wayland desktop for the screen light's screen cast:
#          sway, PipeWire, WirePlumber and the wlroots desktop portal, and
#          wtype, a virtual keyboard that types into it)
#   bench  the benchmark library and the peer it is compared against
#   fuzz   clang with libFuzzer
# Several groups may be named.  Idempotent: when every package is present it
# only asks dpkg and returns.
set -euo pipefail

run=(
  build-essential cmake ninja-build pkg-config ccache
  libsqlite3-dev libhidapi-dev libhidapi-hidraw0 zlib1g-dev
  libcurl4-openssl-dev libudev-dev libpulse-dev
  libx11-dev libxext-dev libxi-dev libxtst-dev libxrandr-dev libxfixes-dev
  libxcursor-dev libxrender-dev
  libcairo2-dev libpango1.0-dev libpng-dev libgif-dev libfontconfig-dev libglib2.0-dev
  fonts-open-sans fonts-noto-cjk
  nlohmann-json3-dev xdg-utils libdbus-1-dev
  libpipewire-0.3-dev
  python3
  libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
)
test=(
  libgtest-dev libgmock-dev gettext
  xvfb xcompmgr xdotool xclip x11-utils x11-xkb-utils imagemagick openbox trayer
  pulseaudio sqlite3 locales python3 python3-dbus python3-dbusmock at-spi2-core python3-pyatspi openssl zip unzip dbus systemd libglib2.0-bin
  lintian desktop-file-utils appstream dpkg-dev fakeroot file
  nodejs npm
  wayland-protocols
  sway
  swaybg
  wtype
  pipewire
  pipewire-bin
  wireplumber
  xdg-desktop-portal
  xdg-desktop-portal-wlr
  gdb
)
bench=(libbenchmark-dev libpugixml-dev python3 wayland-protocols sway)
fuzz=(clang lld libclang-rt-14-dev)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(run)
packages=()
for group in "${groups[@]}"; do
  case "$group" in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${run[@]}" "${test[@]}") ;;
    bench) packages+=("${run[@]}" "${bench[@]}") ;;
    fuzz) packages+=("${run[@]}" "${fuzz[@]}") ;;
    *) echo "install-deps: unknown group '$group' (run, test, bench, fuzz)" >&2; exit 2 ;;
  esac
done

# Node.js from another source (NodeSource's nodejs carries npm and conflicts
# with Debian's npm package): the journey needs only the two commands.
provided_by_command() {
  case "$1" in
    nodejs) command -v node >/dev/null ;;
    npm) command -v npm >/dev/null ;;
    *) return 1 ;;
  esac
}

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && ! provided_by_command "$p"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

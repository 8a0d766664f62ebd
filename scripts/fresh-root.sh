#!/usr/bin/env bash
# Proves the README on fresh Debian 12 machines, as a new user meets it.
#
# A machine that has built Kestrel before cannot show a missing install step:
# whatever it installed by hand hides the gap.  So this script makes a minimal
# Debian 12 root with mmdebstrap from Debian's archive (nothing of this
# machine's packages in it), puts a clean copy of the source tree into it and
# runs there what the README says:
#   1. `make run` under an X server (Xvfb, the one thing added beside `make`):
#      the window must paint its first frame, and `kestrelctl quit` end it;
#   2. `make test`;
#   3. `make package` and `make bench-build`.
# Then it installs the built package with apt into a second fresh root and
# starts what was installed: `kestrel --version`, `kestrelctl devices` with
# no keyboard, and the window under Xvfb up to its first painted frame.
#
# Only downloads and compiled objects are kept between runs (an apt archive
# folder and the compiler cache), never an installed state.  Everything runs
# in a private mount namespace, so no mount outlives the script however it
# ends; each root is still unmounted and removed on every exit path.
#
# Usage: scripts/fresh-root.sh [SOURCE_FOLDER]    (default: this checkout)
# KESTREL_CI_CACHE     apt archive cache (default /var/cache/kestrel-ci)
# KESTREL_CI_CCACHE    compiler cache shared with the roots (default: the
#                      caller's ccache folder, so developers' builds help)
# KESTREL_CI_KEEP=1    leave the roots in place for a look afterwards
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-root: must run as root (it makes Debian roots and chroots into them)" >&2
  exit 2
fi

source_dir=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# Mounts made below stay private to this process and its children and vanish
# with them, even when the script is killed.
if [ -z "${KESTREL_FRESH_ROOT_NAMESPACE:-}" ]; then
  export KESTREL_FRESH_ROOT_NAMESPACE=1
  exec unshare --mount --propagation private -- bash "$0" "$source_dir"
fi

cache=${KESTREL_CI_CACHE:-/var/cache/kestrel-ci}
ccache_dir=${KESTREL_CI_CCACHE:-${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}}
suite=bookworm
sources=(
  "deb http://deb.debian.org/debian $suite main"
  "deb http://deb.debian.org/debian $suite-updates main"
  "deb http://deb.debian.org/debian-security $suite-security main"
)
mkdir -p "$cache/apt" "$ccache_dir"
work=$(mktemp -d /var/tmp/kestrel-fresh-root.XXXXXX)
logs=$work/logs
mkdir -p "$logs"
roots=()
step="starting"
started=$SECONDS

say() { printf '[fresh-root %4ds] %s\n' $((SECONDS - started)) "$*"; }

# Ends every process whose root is inside `root`, then unmounts what is
# mounted below it, deepest first.
release_root() {
  local root=$1 pid mounts target
  for pid in /proc/[0-9]*; do
    if [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ]; then kill -9 "${pid#/proc/}" 2>/dev/null || true; fi
  done
  mounts=$(awk -v r="$root/" -v t="$root" '$5 == t || index($5, r) == 1 { print $5 }' /proc/self/mountinfo | sort -r)
  for target in $mounts; do
    umount "$target" 2>/dev/null || umount -l "$target" 2>/dev/null || true
  done
}

remove_root() {
  local root=$1
  release_root "$root"
  # Nothing may be removed through a mount that is still there (the /dev of
  # the machine, the caches).
  if awk -v r="$root/" 'index($5, r) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    say "left $root in place: something is still mounted below it"
    return
  fi
  rm -rf --one-file-system "$root"
}

finish() {
  local status=$?
  trap - EXIT INT TERM
  for root in "${roots[@]}"; do
    if [ -n "${KESTREL_CI_KEEP:-}" ]; then release_root "$root"; else remove_root "$root"; fi
  done
  if [ "$status" -ne 0 ]; then
    echo
    echo "fresh-root: FAILED in step \"$step\" (exit status $status) after $((SECONDS - started)) s"
    local log=$logs/current.log
    if [ -s "$log" ]; then
      # What a missing package or step looks like in the tools' own words.
      local causes
      causes=$(grep -E "No package '[^']*' found|Could NOT find|Could not find|not found|No such file or directory|Unable to locate package|command not found|^E: |Error [0-9]|FAILED|Failed" "$log" |
               grep -v '^\[fresh-root' | tail -n 8 || true)
      [ -n "$causes" ] && { echo "fresh-root: the step's log says:"; echo "$causes" | sed 's/^/  /'; }
    fi
    echo "fresh-root: FAILED in step \"$step\""
  else
    say "all steps passed"
    [ -n "${test_summary:-}" ] && echo "make test in the fresh root: $test_summary"
  fi
  if [ -z "${KESTREL_CI_KEEP:-}" ]; then
    rm -rf "$logs" "$work"/kestrel_*.deb
    rmdir "$work" 2>/dev/null || say "left $work in place (a root in it could not be removed)"
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM

# Runs one step with its output shown and kept for the failure summary.
run_step() {
  step=$1
  shift
  say "step: $step"
  local begun=$SECONDS status
  set +e
  "$@" 2>&1 | tee "$logs/current.log"
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || exit "$status"
  say "done in $((SECONDS - begun)) s: $step"
}

# A minimal Debian 12 root (--variant=apt: the essential packages and apt),
# with the downloads of earlier runs handed in and the new ones kept.
make_root() {
  local root=$1
  mkdir -p "$root"
  command -v mmdebstrap >/dev/null || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
  }
  mmdebstrap --variant=apt --mode=root --skip=essential/unlink --quiet \
    --setup-hook='mkdir -p "$1"/var/cache/apt/archives' \
    --setup-hook="sync-in $cache/apt /var/cache/apt/archives" \
    --customize-hook="sync-out /var/cache/apt/archives $cache/apt" \
    "$suite" "$root" "${sources[@]}"
  # What every installed machine has and a chroot lacks: a machine id (D-Bus
  # reads it), a runtime folder as a login session makes one, and no service
  # started by a package's install script.
  tr -d '-' </proc/sys/kernel/random/uuid >"$root/etc/machine-id"
  install -d -m 0700 "$root/run/user/0"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 0755 "$root/usr/sbin/policy-rc.d"
  # On a machine / is a mount point; a bare folder is not, and a program
  # that makes a mount namespace private (unshare -m) needs one.
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --bind /sys "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  mount --bind "$cache/apt" "$root/var/cache/apt/archives"
  mkdir -p "$root/root/.cache/ccache"
  mount --bind "$ccache_dir" "$root/root/.cache/ccache"
}

# A command in `root` with the environment of a fresh login: no variable of
# this machine's leaks in.
in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb XDG_RUNTIME_DIR=/run/user/0 DEBIAN_FRONTEND=noninteractive \
    "$@"
}

copy_tree() {
  local root=$1
  mkdir -p "$root/root/kestrel"
  # The files git knows of, as they stand in the folder: a clean clone's
  # content, without build folders or anything else left lying around.
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
     tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$root/root/kestrel"
  say "copied $(find "$root/root/kestrel" -type f | wc -l) files into the root"
}

# Starts an X server in `root` and runs the shell snippet `$2` there with
# DISPLAY set; the snippet starts Kestrel with KESTREL_TRACE_STARTUP and
# writes its stderr to /tmp/kestrel.err.  Waits for the first painted frame
# (up to `$3` seconds), asks the program to quit and checks its exit status.
window_reaches_first_frame() {
  local root=$1 start=$2 deadline=$3 quit=$4
  in_root "$root" bash -c '
    set -u
    Xvfb :7 -nolisten tcp -screen 0 1280x800x24 >/tmp/xvfb.log 2>&1 &
    xvfb=$!
    for _ in $(seq 1 200); do [ -e /tmp/.X11-unix/X7 ] && break; sleep 0.1; done
    export DISPLAY=:7 KESTREL_TRACE_STARTUP=1
    # What the start prints (the build, for make run) is shown as it comes.
    ( '"$start"' ) > >(tee /tmp/kestrel.out) 2>/tmp/kestrel.err &
    program=$!
    end=$((SECONDS + '"$deadline"'))
    until grep -q "first frame shown" /tmp/kestrel.err; do
      if ! kill -0 $program 2>/dev/null; then
        echo "the program ended before it painted a frame:"; tail -n 30 /tmp/kestrel.out /tmp/kestrel.err
        kill $xvfb; exit 1
      fi
      if [ $SECONDS -ge $end ]; then
        echo "no frame painted within '"$deadline"' s:"; tail -n 30 /tmp/kestrel.out /tmp/kestrel.err
        kill $program $xvfb; exit 1
      fi
      sleep 1
    done
    echo "the window painted its first frame"
    '"$quit"'
    status=0
    wait $program || status=$?
    kill $xvfb
    echo "the program ended with exit status $status"
    exit $status'
}

# --- The first root: the README on a fresh machine --------------------------
build_root=$work/build-root
roots+=("$build_root")
run_step "make a fresh Debian 12 root" make_root "$build_root"
copy_tree "$build_root"

# A fresh Debian has neither make nor an X server; the README asks for make,
# and a desktop user has their own X server.
run_step "install make and an X server" in_root "$build_root" bash -c \
  'apt-get update -qq && apt-get install -y -qq --no-install-recommends make xvfb >/dev/null'

run_step "make run (build, start, first frame, quit)" window_reaches_first_frame "$build_root" \
  'cd /root/kestrel && exec make run' 3000 '/root/kestrel/build/bin/kestrelctl quit'

run_step "make test" in_root "$build_root" make -C /root/kestrel test
# CTest's closing line, repeated at the end where CI reads it.
test_summary=$(grep -E "tests passed, [0-9]+ tests failed out of" "$logs/current.log" | tail -n 1)
run_step "make package" in_root "$build_root" make -C /root/kestrel package
package=$(ls "$build_root"/root/kestrel/build/kestrel_*_amd64.deb)
cp "$package" "$work/"
package=$work/$(basename "$package")
run_step "make bench-build" in_root "$build_root" make -C /root/kestrel bench-build
remove_root "$build_root"
roots=()

# --- The second root: the package as a user installs it ---------------------
install_root=$work/install-root
roots+=("$install_root")
run_step "make a second fresh Debian 12 root" make_root "$install_root"
cp "$package" "$install_root/tmp/"
run_step "apt-get install ./$(basename "$package")" in_root "$install_root" bash -c \
  "cd /tmp && apt-get update -qq && apt-get install -y -qq --no-install-recommends ./$(basename "$package") xvfb >/dev/null"

installed_version() {
  in_root "$install_root" kestrel --version
  in_root "$install_root" kestrelctl --version
  in_root "$install_root" kestrel --help
}
run_step "kestrel --version and --help" installed_version

# Started where no window can open, the program says so on one line and
# ends with status 1.
no_display() {
  local status=0 text
  text=$(in_root "$install_root" kestrel 2>&1) || status=$?
  echo "$text"
  echo "kestrel without a display: exit status $status"
  [ "$status" -eq 1 ] && [ "$(wc -l <<<"$text")" -eq 1 ] && grep -q "DISPLAY is not set" <<<"$text"
}
run_step "kestrel without a display" no_display

no_keyboard() {
  local status=0 text
  text=$(in_root "$install_root" kestrelctl devices 2>&1) || status=$?
  echo "$text"
  echo "kestrelctl devices: exit status $status"
  # With no keyboard the command still succeeds and names the keyboard of
  # config.xml as absent.
  [ "$status" -eq 0 ] && grep -q "K87.*: absent" <<<"$text"
}
run_step "kestrelctl devices (no keyboard)" no_keyboard

run_step "installed window's first frame" window_reaches_first_frame "$install_root" \
  'exec kestrel' 120 'kestrelctl quit'

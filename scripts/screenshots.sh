#!/usr/bin/env bash
# Takes the README's pictures of every page of the main window: Kestrel runs
# against the virtual keyboard (wired mode plugged in) in a fresh home, on an
# X server of its own (Xvfb), in English, and is driven with
# xdotool the way a user clicks and types.  Everything starts from nothing,
# so the same build gives the same pictures.
#   scripts/screenshots.sh [BUILD] [FOLDER]     (defaults: build docs/screenshots)
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshots}
bin=$(cd "$build/bin" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)

for tool in Xvfb xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (make test installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/kestrel-screenshots.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server; Xvfb picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(tr -dc '0-9' <"$work/display")

mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/run"
chmod 700 "$work/run"
printf 'keyboard=screenshots\nmodes=0\nstate=%s/state.json\n' "$work" >"$work/keyboard.control"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_RUNTIME_DIR=$work/run LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= \
  KESTREL_VK_CONTROL=$work/keyboard.control LD_PRELOAD=$bin/libkestrel-virtual-keyboard.so \
  KESTREL_DEVICE_MONITOR=poll "$bin/kestrel" >"$work/kestrel.log" 2>&1 &
pids+=($!)

# The window is shown first and then centred on the screen.
window=
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^Kestrel$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshots: no Kestrel window" >&2; cat "$work/kestrel.log" >&2; exit 1; }
sleep 2

x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')

# A click at a point of the window (client coordinates).
click() {
  xdotool mousemove $((x + $1)) $((y + $2)) sleep 0.1 mousedown 1 sleep 0.05 mouseup 1
  sleep "${3:-0.6}"
}
# The pointer rests outside the window so that no hover shows.
shot() {
  xdotool mousemove 5 5
  sleep 0.8
  import -window root -crop "1280x720+$x+$y" +repage "$out/$1.png"
  echo "$out/$1.png"
}

shot keys                  # the first detection opens the key page
click 41 100; shot home
# The macro page with a recorded macro: new macro, no delays, record "Hi".
click 41 265
click 405 169
click 360 396
click 1050 679
xdotool type --delay 120 'Hi'
sleep 0.5
click 1050 679
shot macros
# The light page in its per-key mode with a few keys painted.
click 41 345
click 170 505 1
for key in "489 228" "453 274" "499 274" "545 274"; do click $key 0.4; done
shot lighting
click 41 425; shot settings

#!/usr/bin/env bash
# Takes pictures of Trovex as a user sees it: the program runs on a virtual X display under a
# window manager, is driven with real mouse clicks and key presses, and each window is written to
# docs/ as a PNG: the options window, the result window holding the rows of a real search of a
# small sample tree (deep folders, tab-indented lines, a hit far out on a long line) with its
# status line, the preview of a hit under the list, the same rows previewing a replace (the
# replace bar shown, one hit left out), the directory chooser, the keyboard focus on the history
# menu after it was opened and closed from the keyboard, and the options window under a dark
# desktop theme.
# Usage: tools/screenshots.sh [BUILD_DIR]      (default: build; `make build` first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
binary=$build/app/trovex
[ -x "$binary" ] || { echo "no $binary: run 'make build' first" >&2; exit 1; }

need=()
for p in xvfb xdotool imagemagick openbox x11-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

export DISPLAY=:87
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "${app:-}" "$wm" "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

# Frames are in units of 1.5 pixels; these are the centres of the controls we click, in the
# options window's own coordinates.
px() { awk -v u="$1" 'BEGIN { printf "%d", u * 1.5 }'; }

# A small tree to search, laid out as a deep source tree is: folders many levels down, lines
# indented with tabs, a hit far out on a long line, two hits on one line.
sample=$(mktemp -d)
# The options the program keeps between runs go to a folder of their own, not the user's.
config=$(mktemp -d)
export XDG_CONFIG_HOME="$config"
trap 'cleanup; rm -rf "$sample" "$config"' EXIT
deep="$sample/drivers/gpu/drm/amd/display/dc/dml/dcn32"
mkdir -p "$deep" "$sample/kernel/locking"
printf '%s\n' '/* Serialises the mode programming of the display pipes. */' \
  'static DEFINE_MUTEX(dml_lock);' '' 'void dml_program(struct dml *dml)' '{' \
  $'\tif (dml->enabled) {' $'\t\tif (dml->pipes > 1) {' $'\t\t\tfor (int i = 0; i < dml->pipes; i++) {' \
  $'\t\t\t\tif (dml->pipe[i].active) {' $'\t\t\t\t\tif (!dml->pipe[i].locked) {' \
  $'\t\t\t\t\t\tmutex_lock(&dml_lock);' $'\t\t\t\t\t\tmutex_unlock(&dml_lock);' \
  > "$deep/display_mode_vba_util_32.c"
printf '%s\n' '#include <linux/mutex.h>' \
  'SEQCOUNT_LOCKNAME(raw_spinlock, raw_spinlock_t, false, s->lock,        raw_spin, raw_spin_lock(s->lock)) SEQCOUNT_LOCKNAME(mutex, struct mutex, true, s->lock, mutex, mutex_lock(s->lock))' \
  'void mutex_lock_nested(struct mutex *lock, unsigned int subclass) /* one mutex, one lock */' \
  > "$sample/kernel/locking/mutex.c"
cp "$deep/display_mode_vba_util_32.c" "$deep/display_rq_dlg_calc_32.c"

# The chooser opens in the home folder; show the project there instead of whoever runs this.
# The replace journal goes to a state folder of the run's own.
mkdir -p "$sample/.state"
XDG_STATE_HOME="$sample/.state" HOME="$PWD" "$binary" "$sample" &
app=$!
options=$(xdotool search --sync --name '^Trovex Options$' | head -n 1)
results=$(xdotool search --sync --name '^Search Result$' | head -n 1)
sleep 0.5

# The search field opens with its text selected: typing replaces it.
xdotool type --window "$options" --delay 20 'mutex'
xdotool mousemove --window "$options" "$(px 260)" "$(px 180)" click 1
sleep 2
# A hit row selected, as after a click.
xdotool mousemove --window "$results" 300 "$(px 34)" click 1
sleep 0.5
xdotool windowactivate --sync "$options" 2>/dev/null || true
sleep 0.3
import -window "$options" -frame docs/options-window.png
import -window "$results" -frame docs/result-window.png

# The preview under the list: a hit in the tab-indented file, with its lines around it.
xdotool windowactivate --sync "$results" 2>/dev/null || true
xdotool key --window "$results" Down Down Down
sleep 0.8
import -window "$results" -frame docs/result-preview.png

# The replace bar (Ctrl+H) with a replacement typed: every hit row shows its change; Space
# leaves the selected hit out.
xdotool windowactivate --sync "$results" 2>/dev/null || true
xdotool key --window "$results" ctrl+h
sleep 0.3
xdotool type --window "$results" --delay 20 'guard(&'
xdotool mousemove --window "$results" 300 "$(px 70)" click 1
xdotool key --window "$results" space
sleep 0.5
import -window "$results" -frame docs/replace-preview.png
xdotool key --window "$results" ctrl+h

xdotool windowactivate --sync "$options" 2>/dev/null || true
xdotool mousemove --window "$options" "$(px 262)" "$(px 65)" click 1
chooser=$(xdotool search --sync --name '^Select search File or a Directory$' | head -n 1)
sleep 0.8
import -window "$chooser" -frame docs/directory-chooser.png
xdotool key --window "$chooser" Escape
sleep 0.5

# The keyboard alone: from the search field, Tab to the directory field and on to the history
# menu, Down opens it, Escape closes it; the focus stays on the menu's title, ringed.
xdotool windowactivate --sync "$options" 2>/dev/null || true
xdotool key --window "$options" alt+s Tab Tab
sleep 0.3
xdotool key --window "$options" Down
sleep 0.5
xdotool key Escape
sleep 0.5
import -window "$options" -frame docs/options-focus.png

# A dark desktop theme: the window keeps its colour, its text stays dark on it. The program
# starts with the options the last run kept.
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
XDG_STATE_HOME="$sample/.state" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark HOME="$PWD" \
  "$binary" &
app=$!
options=$(xdotool search --sync --name '^Trovex Options$' | head -n 1)
sleep 1
xdotool windowactivate --sync "$options" 2>/dev/null || true
sleep 0.3
import -window "$options" -frame docs/options-window-dark.png
echo "wrote docs/options-window.png docs/result-window.png docs/result-preview.png" \
  "docs/replace-preview.png docs/directory-chooser.png docs/options-focus.png" \
  "docs/options-window-dark.png"

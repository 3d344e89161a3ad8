#!/usr/bin/env bash
# Photographs every screen in a real window under Xvfb, at the default window
# (540 x 960) and at the 1080 x 1920 reference, so that a layout can be looked
# at as a phone shows it. Needs xvfb and xdotool (Debian packages).
#
#   scripts/screenshots.sh BUILD_DIR OUT_DIR [WIDTHxHEIGHT ...]
#
# Writes OUT_DIR/WIDTHxHEIGHT/*.png and nothing else outside a temporary
# folder: the game's store and a local leaderboard live there and go with it.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR [WIDTHxHEIGHT ...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
shift 2
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(540x960 1080x1920)

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: needs $tool (apt-get install xvfb xdotool)" >&2; exit 1; }
done

work=$(mktemp -d)
lb_pid=
cleanup() {
  if [ -n "$lb_pid" ]; then kill "$lb_pid" 2>/dev/null || true; wait "$lb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A leaderboard of our own on a free port, so the board has rows to show.
lb_port=$(( 20000 + RANDOM % 20000 ))
"$build/server/numfall-leaderboard" --port "$lb_port" --db "$work/leaderboard.db" >"$work/lb.log" 2>&1 &
lb_pid=$!
sleep 1

# The tour of the screens, with a lost game in the middle. $1 is the folder
# the shots go to. A video is always there (--ads always), so the revive
# offer comes up and the free-coins button shows on the game-over screen.
tour() {
  cat <<EOF
wait 90
screenshot $1/start.png
tap ShopButton
wait 30
screenshot $1/shop.png
tap ShopCloseButton
wait 10
tap LeaderboardButton
wait-for LeaderboardSubmitButton 600
type Shots
key enter
wait 120
screenshot $1/leaderboard.png
tap LeaderboardCloseButton
wait 10
tap SettingsButton
wait 40
screenshot $1/settings.png
tap CloseSettingsButton
wait 40
tap PlayButton
wait 150
screenshot $1/play.png
wait-for ReviveButton 20000
wait 70
screenshot $1/revive.png
tap SkipButton
wait-for RestartButton 600
wait 40
screenshot $1/gameover.png
tap ShareButton
wait 20
screenshot $1/share-toast.png
tap UpgradeButton
wait-for BackButton 600
wait 20
screenshot $1/upgrade.png
tap BackButton
wait-for CharacterButton 600
tap CharacterButton
wait-for BackButton 600
wait 20
screenshot $1/ships.png
tap SkinCard3
wait 10
screenshot $1/ships-twin.png
EOF
}

# A game lost with no video to be had: the free-coins button stays hidden.
no_video_tour() {
  cat <<EOF
wait 90
tap PlayButton
wait-for RestartButton 20000
wait 40
screenshot $1/gameover-no-video.png
EOF
}

# Runs one script in a window of WIDTHxHEIGHT on a screen of that size.
run_window() {
  local size=$1 script=$2 ads=$3 data=$4
  local w=${size%x*} h=${size#*x}
  # The lost game's screenshot goes to the cache: keep it in ours, not the player's.
  XDG_CACHE_HOME="$work/cache" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${w}x${h}x24" bash -c '
    "$1" --data-dir "$2" --script "$3" --ads "$4" --leaderboard "$5" &
    game=$!
    # The window opens at its default size; the screen decides the shot.
    win=$(xdotool search --sync --name "^Numfall$" | head -1)
    xdotool windowmove "$win" 0 0 windowsize "$win" "$6" "$7"
    wait "$game"
  ' _ "$build/numfall" "$data" "$script" "$ads" "http://127.0.0.1:$lb_port" "$w" "$h"
}

for size in "${sizes[@]}"; do
  shots="$out/$size"
  mkdir -p "$shots"
  tour "$shots" >"$work/tour.txt"
  no_video_tour "$shots" >"$work/no_video.txt"
  run_window "$size" "$work/tour.txt" always "$work/data-$size"
  run_window "$size" "$work/no_video.txt" never "$work/data-$size-no-video"
  echo "$size: $(ls "$shots" | wc -l) shots in $shots"
done

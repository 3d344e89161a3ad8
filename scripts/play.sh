#!/usr/bin/env bash
# Starts the game in a window, or headless where there is no display, so
# `make play` does something real everywhere. A local leaderboard server
# (SQLite in the game's data folder) runs beside it unless one already answers.
set -euo pipefail
bin=$1
# shellcheck source=local-leaderboard.sh
. "$(dirname "$0")/local-leaderboard.sh"
start_lb "$(dirname "$bin")/server/numfall-leaderboard"

status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin" || status=$?
else
  shot="$(dirname "$bin")/numfall-screenshot.png"
  report="$(dirname "$bin")/numfall-report.json"
  echo "No display found: the built-in player plays headless for 30 seconds of game time instead."
  "$bin" --headless --autoplay --frames 1800 --report "$report" --screenshot "$shot" || status=$?
  if [ "$status" -eq 0 ]; then
    json=$(cat "$report")
    # One number of the report's flat JSON.
    field() { [[ $json =~ \"$1\":([0-9]+) ]] && echo "${BASH_REMATCH[1]}"; }
    echo "Games played: $(field games). Score: $(field score), best: $(field best_score), coins: $(field coins)."
    echo "Screenshot of the last frame: $shot (the full report: $report)."
  fi
fi
exit "$status"

#!/usr/bin/env bash
# Starts the game in a window, or headless where there is no display, so
# `make play` does something real everywhere. A local leaderboard server
# (SQLite in the game's data folder) runs beside it unless one already answers.
set -euo pipefail
bin=$1
lb_bin="$(dirname "$bin")/server/numfall-leaderboard"
lb_port=8787
data="${XDG_DATA_HOME:-$HOME/.local/share}/Numfall/numfall"

# Whether a leaderboard answers its health check on the default address.
lb_answers() {
  (
    exec 3<>"/dev/tcp/127.0.0.1/$lb_port" || exit 1
    printf 'GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
    read -r -t 2 status <&3 || exit 1
    [[ $status == HTTP/1.?\ 200* ]]
  ) 2>/dev/null
}

lb_pid=
stop_lb() {
  if [ -n "$lb_pid" ]; then
    kill "$lb_pid" 2>/dev/null || true
    wait "$lb_pid" 2>/dev/null || true
    lb_pid=
  fi
}
trap stop_lb EXIT
trap 'stop_lb; exit 130' INT
trap 'stop_lb; exit 143' TERM

if ! lb_answers && [ -x "$lb_bin" ]; then
  mkdir -p "$data"
  "$lb_bin" --port "$lb_port" --db "$data/leaderboard.db" >"$data/leaderboard.log" 2>&1 &
  lb_pid=$!
  for _ in $(seq 50); do
    lb_answers && break
    if ! kill -0 "$lb_pid" 2>/dev/null; then
      echo "The leaderboard server did not start (see $data/leaderboard.log); playing without it."
      lb_pid=
      break
    fi
    sleep 0.1
  done
fi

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

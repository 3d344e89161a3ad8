# A local leaderboard server for `make play` and `make play-web`: SQLite in
# the game's data folder, on port 8787, started unless one already answers
# there and stopped when the caller exits. Sourced, not run.
lb_port=8787
lb_data="${XDG_DATA_HOME:-$HOME/.local/share}/Numfall/numfall"
lb_pid=

# Whether a leaderboard answers its health check on ADDR (127.0.0.1 unless given).
lb_answers() {
  local addr=${1:-127.0.0.1}
  (
    exec 3<>"/dev/tcp/$addr/$lb_port" || exit 1
    printf 'GET /v1/health HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n' "$addr" >&3
    read -r -t 2 status <&3 || exit 1
    [[ $status == HTTP/1.?\ 200* ]]
  ) 2>/dev/null
}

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

# start_lb BIN [SERVER OPTIONS...]: starts it unless one answers already; says
# so in one line when it cannot start, and the game plays on without it.
start_lb() {
  local lb_bin=$1
  shift
  if lb_answers || [ ! -x "$lb_bin" ]; then return 0; fi
  mkdir -p "$lb_data"
  "$lb_bin" --port "$lb_port" --db "$lb_data/leaderboard.db" "$@" >"$lb_data/leaderboard.log" 2>&1 &
  lb_pid=$!
  for _ in $(seq 50); do
    lb_answers && return 0
    if ! kill -0 "$lb_pid" 2>/dev/null; then
      echo "The leaderboard server did not start (see $lb_data/leaderboard.log); playing without it."
      lb_pid=
      return 0
    fi
    sleep 0.1
  done
}

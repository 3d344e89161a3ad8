#!/bin/bash
# The game in a real window under Xvfb: autoplayed runs with --no-vsync
# --frame-stats (on the path the renderer gets, and forced to the geometry
# path), and the idle start screen's CPU use (its share of one core over
# IDLE_SECONDS, from /proc), printed as one JSON line with the window_
# figures and idle_cpu_percent. IDLE_ONLY=1 measures the idle screen alone
# (IDLE_RUNS times, each figure printed). Prints a note and succeeds where
# Xvfb is not installed.
set -euo pipefail
bin=${1:-build/numfall}
frames=${WINDOW_BENCH_FRAMES:-3600}
idle_seconds=${IDLE_SECONDS:-10}
# Start-up and the first frames are no part of sitting on the start screen.
settle_seconds=3
if ! command -v xvfb-run >/dev/null; then
  echo '{"window_bench":"skipped: xvfb-run is not installed"}'
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/numfall-window-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A screen taller than the default window, so that it opens at full size.
screen="-screen 0 1200x2000x24"
autoplay() {  # $1: the draw path to force, "" to let the renderer choose; $2: the statistics file
  NUMFALL_DRAW_PATH=$1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "$screen" \
    "$bin" --autoplay --frames "$frames" --no-vsync --data-dir "$work/data-$2" --frame-stats "$work/$2" >/dev/null
}
# The idle screen as a player leaves it: vsync on, no input. Clock ticks of
# the process (user + system) over wall time, read inside the Xvfb session.
# Prints the share of one core in per cent.
idle_cpu() {
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "$screen" bash -c '
    "$1" --data-dir "$2/idle-data" >/dev/null 2>&1 &
    pid=$!
    sleep "$3"
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    before=$(ticks); start=$(date +%s.%N)
    sleep "$4"
    after=$(ticks); end=$(date +%s.%N)
    kill -TERM "$pid"
    wait "$pid" || true
    echo "$before $after $start $end $(getconf CLK_TCK)" > "$2/idle.txt"
  ' idle "$bin" "$work" "$settle_seconds" "$idle_seconds"
  python3 -c 'import sys
before, after, start, end, hz = (float(v) for v in open(sys.argv[1]).read().split())
print(round(100 * (after - before) / hz / (end - start), 1))' "$work/idle.txt"
}
if [ "${IDLE_ONLY:-0}" = 1 ]; then
  for _ in $(seq "${IDLE_RUNS:-3}"); do
    echo "{\"idle_cpu_percent\": $(idle_cpu)}"
  done
  exit 0
fi
autoplay "" stats.json
# The GPU's path, with Mesa's GL on the CPU standing in for a GPU: its frame
# time and its allocations are mostly llvmpipe's (the driver allocates in
# every present), not what a GPU's driver would take.
autoplay geometry geometry.json

idle=$(idle_cpu)

python3 - "$work/stats.json" "$idle" "$work/geometry.json" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
g = json.load(open(sys.argv[3]))
print(json.dumps({
    "window_frames": s["frames"],
    "window_draw_path": s.get("draw_path", ""),
    "window_frame_ms_median": s["frame_ms_median"],
    "window_frame_ms_p99": s["frame_ms_p99"],
    "window_frame_ms_max": s["frame_ms_max"],
    "window_allocations_per_frame": s.get("allocations_per_frame"),
    "window_frames_that_allocate": s.get("frames_that_allocate"),
    "rss_window_mb": round(s["peak_rss_mb"], 1),
    "startup_window_ms": round(s["startup_ms"], 1),
    "idle_cpu_percent": float(sys.argv[2]),
    "window_geometry_draw_path": g.get("draw_path", ""),
    "window_geometry_frame_ms_median": g["frame_ms_median"],
    "window_geometry_frame_ms_p99": g["frame_ms_p99"],
    "window_geometry_allocations_per_frame": g.get("allocations_per_frame"),
}))
PY

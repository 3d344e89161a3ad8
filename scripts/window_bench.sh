#!/bin/bash
# The game in a real window under Xvfb: an autoplayed run with --no-vsync
# --frame-stats, printed as one JSON line with the window_ figures. Prints a
# note and succeeds where Xvfb is not installed.
set -euo pipefail
bin=${1:-build/numfall}
frames=${WINDOW_BENCH_FRAMES:-3600}
if ! command -v xvfb-run >/dev/null; then
  echo '{"window_bench":"skipped: xvfb-run is not installed"}'
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/numfall-window-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A screen taller than the default window, so that it opens at full size.
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1200x2000x24" \
  "$bin" --autoplay --frames "$frames" --no-vsync --data-dir "$work/data" --frame-stats "$work/stats.json" >/dev/null
python3 - "$work/stats.json" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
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
}))
PY

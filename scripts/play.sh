#!/usr/bin/env bash
# Starts the game in a window, or headless where there is no display, so
# `make play` does something real everywhere.
set -euo pipefail
bin=$1
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin"
fi
shot="$(dirname "$bin")/numfall-screenshot.png"
echo "No display found: playing a built-in autoplay game headless instead (report below, screenshot in $shot)."
exec "$bin" --headless --autoplay --frames 1800 --report - --screenshot "$shot"

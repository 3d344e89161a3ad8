#!/usr/bin/env bash
# Builds the browser page into BUILD (default build-web): installs what is
# missing, then configures with emscripten's toolchain against the cached prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
jobs=${2:-$(nproc)}
shift 2 || shift $#
prefix=$(JOBS=$jobs scripts/install-web-deps.sh)
export NODE_PATH=/usr/share/nodejs
# Libraries found in an older prefix stay in CMake's cache: a new prefix
# starts the configuration afresh.
if [ "$(cat "$build/wasm-prefix" 2>/dev/null)" != "$prefix" ]; then
  rm -f "$build/CMakeCache.txt"
fi
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >/dev/null
echo "$prefix" > "$build/wasm-prefix"
cmake --build "$build" -j "$jobs"

#!/usr/bin/env bash
# Installs what the browser build needs: Debian's emscripten (and chromium with
# --browser), and SDL2, SDL2_ttf, FreeType, Box2D and SQLite built
# static for wasm from Debian's own source packages into a cached prefix.
# Prints the prefix on stdout. The prefix lives outside the repo, keyed by a hash
# of this script, so a change here rebuilds it and a clean clone reuses it.
set -euo pipefail

want_browser=0
[ "${1:-}" = "--browser" ] && want_browser=1

packages=(emscripten tcl dpkg-dev cmake ninja-build make xz-utils nlohmann-json3-dev python3-fonttools)
[ "$want_browser" -eq 1 ] && packages+=(chromium)

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-web-deps: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq >/dev/null
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

script_hash=$(sha256sum "$0" | cut -c1-12)
cache_root=${NUMFALL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/numfall-web}
prefix=$cache_root/prefix-$script_hash
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs=${JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/work.XXXXXX")
# A failed build keeps its folder with NUMFALL_WEB_KEEP=1, to read the log in place.
trap '[ "${NUMFALL_WEB_KEEP:-0}" = 1 ] || rm -rf "$work"' EXIT
stage=$work/prefix
mkdir -p "$stage"
log=$work/build.log
echo "install-web-deps: building the wasm libraries into $prefix (a few minutes, once)" >&2

# A private apt configuration that adds deb-src beside the system's own mirrors,
# so the system's sources stay untouched and no root is needed for the fetch.
fetch_sources() {
  local apt=$work/apt
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/parts" "$work/src"
  : > "$apt/sources.list"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt/parts/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$apt/sources.list"
  fi
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::Archives=$apt/archives"
              -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
  apt-get "${opts[@]}" update -qq >>"$log" 2>&1
  (cd "$work/src" && apt-get "${opts[@]}" source --only-source -qq \
     libsdl2 libsdl2-ttf freetype box2d sqlite3 >>"$log" 2>&1)
  # A mirror can list a security update whose files it lacks (zlib's has been
  # seen so): the newest version whose files are there.
  local version
  for version in $(apt-cache "${opts[@]}" showsrc zlib | sed -n 's/^Version: //p' | sort -ruV); do
    (cd "$work/src" && apt-get "${opts[@]}" source --only-source -qq "zlib=$version" >>"$log" 2>&1) && return 0
  done
  echo "install-web-deps: no source of zlib could be fetched" >&2
  return 1
}

# "libsdl2-2.26.5+dfsg", never "libsdl2-ttf-...".
source_dir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

# Each library: configure with emscripten's toolchain, build, install into the stage.
cmake_lib() {
  local name=$1 dir=$2
  shift 2
  echo "install-web-deps: $name" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" \
    -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
  cmake --build "$work/build-$name" -j "$jobs" >>"$log" 2>&1
  cmake --install "$work/build-$name" >>"$log" 2>&1
}

build_sqlite() {
  echo "install-web-deps: sqlite3" >&2
  local dir
  dir=$(source_dir sqlite3)
  mkdir -p "$work/build-sqlite"
  (cd "$work/build-sqlite" && "$dir/configure" --disable-tcl >>"$log" 2>&1 && make sqlite3.c >>"$log" 2>&1)
  emcc -O2 -c "$work/build-sqlite/sqlite3.c" -o "$work/build-sqlite/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 >>"$log" 2>&1
  mkdir -p "$stage/lib" "$stage/include"
  emar rcs "$stage/lib/libsqlite3.a" "$work/build-sqlite/sqlite3.o"
  cp "$work/build-sqlite/sqlite3.h" "$stage/include/"
}

# The game writes its PNGs (the page's icons) through zlib. Its CMake file
# wants Windows resources that Debian's source leaves out: the C files serve.
build_zlib() {
  echo "install-web-deps: zlib" >&2
  local dir c
  dir=$(source_dir zlib)
  mkdir -p "$work/build-zlib" "$stage/lib" "$stage/include"
  for c in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -c "$dir/$c.c" -o "$work/build-zlib/$c.o" >>"$log" 2>&1
  done
  emar rcs "$stage/lib/libz.a" "$work/build-zlib"/*.o
  cp "$dir/zlib.h" "$dir/zconf.h" "$stage/include/"
}

# The leaderboard protocol's JSON library is header-only: the system's copy serves.
copy_json_headers() {
  mkdir -p "$stage/include" "$stage/share/cmake"
  cp -r /usr/include/nlohmann "$stage/include/"
  cp -r /usr/share/cmake/nlohmann_json "$stage/share/cmake/"
}

# SDL2_ttf's static config names only SDL2_ttf::SDL2_ttf-static.
add_plain_alias() {
  local config=$1 name=$2
  cat >> "$config" <<ALIAS

if(TARGET $name::$name-static AND NOT TARGET $name::$name)
  add_library($name::$name INTERFACE IMPORTED)
  set_target_properties($name::$name PROPERTIES INTERFACE_LINK_LIBRARIES $name::$name-static)
endif()
ALIAS
}

build_all() {
  fetch_sources
  build_zlib
  # FreeType reads gzip through the same zlib (its own copy would clash with it).
  cmake_lib freetype "$(source_dir freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake_lib sdl2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  cmake_lib sdl2-ttf "$(source_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF
  cmake_lib box2d "$(source_dir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
    -DBOX2D_BUILD_DOCS=OFF
  build_sqlite
  copy_json_headers
  add_plain_alias "$(find "$stage" -name 'SDL2_ttfConfig.cmake' | head -n 1)" SDL2_ttf
}

on_failure() {
  echo "install-web-deps: the wasm libraries did not build; the last lines of $cache_root/failed.log:" >&2
  cp "$log" "$cache_root/failed.log"
  tail -n 20 "$log" >&2
  exit 1
}
set -E
trap on_failure ERR
build_all
trap - ERR
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
echo "$prefix"

# The browser build: the same game core, built by emscripten against the wasm
# libraries that scripts/install-web-deps.sh builds from Debian's sources.
# Single-threaded; no tests, benchmarks or leaderboard server here.
set(NUMFALL_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" CACHE FILEPATH
    "The font the page carries, at the path the game looks for it")

# Its C++ library has coroutines only as <experimental/coroutine> (see
# platform/coro.hpp), which clang 14 flags as going away in clang 15.
add_compile_options(-Wno-deprecated-experimental-coroutine)

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

# The protocol library is the server's; only its sources are taken, as the
# server itself does not run in a browser.
file(GLOB NUMFALL_LB_PROTOCOL_SOURCES CONFIGURE_DEPENDS server/protocol/*.cpp)
add_library(numfall_lb_protocol STATIC ${NUMFALL_LB_PROTOCOL_SOURCES})
target_include_directories(numfall_lb_protocol PUBLIC server)
target_link_libraries(numfall_lb_protocol PRIVATE nlohmann_json::nlohmann_json)

# The desktop's threaded leaderboard client and main() give way to the page's.
file(GLOB_RECURSE NUMFALL_CORE_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER NUMFALL_CORE_SOURCES EXCLUDE REGEX "/src/app/main\\.cpp$|/src/leaderboard/leaderboard_client\\.cpp$")
list(FILTER NUMFALL_CORE_SOURCES EXCLUDE REGEX "/src/app/web/")
add_library(numfall_core STATIC ${NUMFALL_CORE_SOURCES})
target_include_directories(numfall_core PUBLIC src)
target_compile_definitions(numfall_core PUBLIC NUMFALL_VERSION="${PROJECT_VERSION}")
target_link_libraries(numfall_core PUBLIC
  SDL2::SDL2 SDL2_ttf::SDL2_ttf box2d::box2d SQLite::SQLite3 ZLIB::ZLIB numfall_lb_protocol)

# The page carries only the font's Latin glyphs, which hold every text the game
# shows and every name a player can take: the same outlines, hinting and
# kerning in 42 KB instead of 709.
set(NUMFALL_FONT_PYTHON /usr/bin/python3 CACHE FILEPATH "A Python with fontTools (Debian's python3-fonttools)")
get_filename_component(NUMFALL_FONT_NAME "${NUMFALL_FONT_FILE}" NAME)
set(NUMFALL_PAGE_FONT "${CMAKE_CURRENT_BINARY_DIR}/font/${NUMFALL_FONT_NAME}")
add_custom_command(OUTPUT "${NUMFALL_PAGE_FONT}"
  COMMAND "${NUMFALL_FONT_PYTHON}" -m fontTools.subset "${NUMFALL_FONT_FILE}" "--unicodes=U+0020-007E,U+00A0-00FF"
          "--layout-features=*" --legacy-kern --drop-tables+=FFTM "--output-file=${NUMFALL_PAGE_FONT}"
  DEPENDS "${NUMFALL_FONT_FILE}"
  COMMENT "Keeping the font's Latin glyphs for the page")
add_custom_target(numfall_page_font DEPENDS "${NUMFALL_PAGE_FONT}")

file(GLOB NUMFALL_WEB_MAIN_SOURCES CONFIGURE_DEPENDS src/app/web/*.cpp)
add_executable(numfall ${NUMFALL_WEB_MAIN_SOURCES})
target_link_libraries(numfall PRIVATE numfall_core)
# "$" in these names would not survive ninja and the shell, hence the file.
set(NUMFALL_WEB_LINK_FILE "${CMAKE_CURRENT_BINARY_DIR}/web-link-flags.rsp")
file(WRITE "${NUMFALL_WEB_LINK_FILE}"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
target_link_options(numfall PRIVATE
  "@${NUMFALL_WEB_LINK_FILE}"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sFETCH=1
  # The leaderboard's requests live in memory only; with IndexedDB support the
  # fetch library opens a database of its own and holds main() until it is open.
  -sFETCH_SUPPORT_INDEXEDDB=0
  -lidbfs.js
  -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_numfall_report,_numfall_element,_numfall_type_text
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString
  "--embed-file=${NUMFALL_PAGE_FONT}@${NUMFALL_FONT_FILE}"
  "--js-library=${CMAKE_SOURCE_DIR}/web/library_numfall.js")
set_target_properties(numfall PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/library_numfall.js;${NUMFALL_PAGE_FONT}")
add_dependencies(numfall numfall_page_font)

# The page around the game: copied beside numfall.js.
file(GLOB NUMFALL_PAGE_FILES CONFIGURE_DEPENDS web/page/*)
foreach(page_file IN LISTS NUMFALL_PAGE_FILES)
  get_filename_component(page_name "${page_file}" NAME)
  configure_file("${page_file}" "${CMAKE_CURRENT_BINARY_DIR}/${page_name}" COPYONLY)
endforeach()

# The icons, drawn at build time by the game's art code, run by node.
add_executable(numfall_web_icons web/icons/make_icons.cpp)
target_link_libraries(numfall_web_icons PRIVATE numfall_core)
target_link_options(numfall_web_icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
set_target_properties(numfall_web_icons PROPERTIES SUFFIX ".js")
add_custom_command(OUTPUT icon-192.png icon-512.png
  # emscripten 3.1.6 takes a global fetch for a browser's and fetches its wasm by path.
  COMMAND node --no-experimental-fetch "$<TARGET_FILE:numfall_web_icons>" "${CMAKE_CURRENT_BINARY_DIR}"
  DEPENDS numfall_web_icons
  COMMENT "Drawing the page's icons")
add_custom_target(numfall_web_icon_files ALL DEPENDS icon-192.png icon-512.png)

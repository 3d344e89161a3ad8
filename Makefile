# The two commands a new user runs: `make play` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Warnings are errors in CI only: .ci/run sets WERROR=ON.
WERROR ?= OFF
CLANG_BUILD ?= build-clang

.PHONY: deps configure build build-game play test test-sanitize test-clang bench clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DNUMFALL_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what `make play` runs: the game and the local leaderboard server.
build-game: configure
	@cmake --build $(BUILD) -j $(JOBS) --target numfall numfall-leaderboard

play: build-game
	@scripts/play.sh $(BUILD)/numfall

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Built by Clang, so that one build also keeps Clang's warnings out.
test-sanitize: deps
	@CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUMFALL_SANITIZE=ON -DNUMFALL_BENCH=OFF -DNUMFALL_WERROR=$(WERROR) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests built by Clang, in the Release configuration.
test-clang: deps
	@CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUMFALL_BENCH=OFF -DNUMFALL_WERROR=$(WERROR) >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)
	@cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

# The last line is the stress field's figures, with its update at 1x to 8x the
# work, and the window's figures (idle_cpu_percent among them) beside them.
bench: build
	@$(BUILD)/numfall_bench
	@$(BUILD)/numfall_play
	@$(BUILD)/numfall_first_minute
	@$(BUILD)/numfall_startup
	@$(BUILD)/server/numfall_lb_load
	@scripts/window_bench.sh $(BUILD)/numfall | tee $(BUILD)/window_bench.json
	@bench/stress/scaling.sh $(BUILD)/numfall_stress > $(BUILD)/stress_scaling.json
	@head -n -1 $(BUILD)/stress_scaling.json
	@tail -n 1 $(BUILD)/stress_scaling.json | jq -c --slurpfile window $(BUILD)/window_bench.json '. + $$window[0]'

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(CLANG_BUILD)

# The browser build: Debian's emscripten and the wasm libraries (cached
# outside the repo), the page in build-web/, served on 127.0.0.1.
WEB_BUILD ?= build-web
WEB_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
.PHONY: web play-web test-web bench-web

web:
	@scripts/build-web.sh $(WEB_BUILD) $(JOBS) $(WEB_CMAKE_FLAGS) -DNUMFALL_WERROR=$(WERROR)

# The page and, beside it, the local leaderboard server that `make play` uses.
play-web: web configure
	@cmake --build $(BUILD) -j $(JOBS) --target numfall-leaderboard
	@scripts/play-web.sh $(WEB_BUILD) $(BUILD)/server/numfall-leaderboard $(PLAY_WEB_ARGS)

# Headless Chromium with phone metrics and touch; the leaderboard test uses the
# native build's server when there is one.
test-web: web
	@scripts/install-web-deps.sh --browser >/dev/null
	@[ -d web/tests/node_modules ] || (cd web/tests && npm ci --no-audit --no-fund --silent)
	@node web/tests/run.js $(WEB_BUILD)

# Download size, first frame, wasm heap, frame work and the store's loss window.
bench-web: web
	@scripts/install-web-deps.sh --browser >/dev/null
	@[ -d web/tests/node_modules ] || (cd web/tests && npm ci --no-audit --no-fund --silent)
	@node web/tests/figures.js $(WEB_BUILD)

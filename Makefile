# Thin wrapper over CMake. `make run` plays, `make test` proves it.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

# The ordinary build, configured once for the game alone or (from `make test` on) with the tests.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
CONFIGURE_ASAN = cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON \
  -DKORVANE_TESTS=ON -DKORVANE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null

.PHONY: all deps deps-play deps-test deps-web build build-tests run test test-fast bench fuzz \
  fuzz-long soak install clean web serve test-web

all: build

# What each kind of work needs from Debian: playing, testing, the browser build; deps is all.
deps:
	@./scripts/install-deps
deps-play:
	@./scripts/install-deps play
deps-test:
	@./scripts/install-deps test
deps-web:
	@./scripts/install-deps web

# Only the game and its pictures: what a player needs.
build: deps-play
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target korvane pictures

# Everything the ordinary build has: game, tests, benchmarks and tools.
build-tests: deps-test
	@$(CONFIGURE) -DKORVANE_TESTS=ON
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/korvane

# Every test; the PCX reader under the fuzzer; the browser build in a real browser; then every
# test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz
	@$(MAKE) --no-print-directory test-web
	@$(CONFIGURE_ASAN)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Only the ordinary build's tests: the quick loop while working.
test-fast: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build-tests
	./$(BUILD)/korvane_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	sh bench/throughput.sh ./$(BUILD)/korvane

# A million frames of random play under ASan + UBSan, every game recorded and played back.
soak: deps-test
	@$(CONFIGURE_ASAN)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && KORVANE_SOAK_FRAMES=1000000 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ./korvane_tests --gtest_filter='Soak.*'

# The browser build: game and platform unchanged, the web host, the page and the pictures.
web: deps-web build
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SDL=OFF >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(JOBS)
	@cp $(BUILD)/data/korvane.ttl $(BUILD)/data/korvane.win build-web/

serve: web
	python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web

# The page in a real browser (headless Chromium), against the native headless host.
test-web: deps-test web
	@cd tests/web && ../../scripts/quietly npm ci --no-audit --no-fund
	node tests/web/web_test.mjs build-web $(BUILD)/korvane

# The PCX reader under libFuzzer with ASan and UBSan (clang), from the corpus of known bad shapes.
fuzz: build
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANE_FUZZ=ON -DKORVANE_SANITIZE=ON -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SDL=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target pcx_fuzz
	@rm -rf $(FUZZ_BUILD)/corpus/pcx-seed && mkdir -p $(FUZZ_BUILD)/corpus/pcx
	@./$(BUILD)/korvane_picgen --pcx-corpus $(FUZZ_BUILD)/corpus/pcx-seed
	cd $(FUZZ_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ./pcx_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
	  corpus/pcx corpus/pcx-seed

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-web

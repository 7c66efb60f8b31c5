# Thin wrapper over CMake. `make run` plays, `make test` proves it.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-fast bench fuzz soak install clean web serve test-web

all: build

deps:
	@./scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/korvane

# Every test; the PCX reader under the fuzzer; the browser build in a real browser; then every
# test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz
	@$(MAKE) --no-print-directory test-web
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Only the ordinary build's tests: the quick loop while working.
test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/korvane_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	sh bench/throughput.sh ./$(BUILD)/korvane

# A million frames of random play under ASan + UBSan, every game recorded and played back.
soak: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && KORVANE_SOAK_FRAMES=1000000 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ./korvane_tests --gtest_filter='Soak.*'

# The browser build: game and platform unchanged, the web host, the page and the pictures.
web: build
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SDL=OFF >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(JOBS)
	@cp $(BUILD)/data/korvane.ttl $(BUILD)/data/korvane.win build-web/

serve: web
	python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web

# The page in a real browser (headless Chromium), against the native headless host.
test-web: web
	cd tests/web && npm install --no-audit --no-fund --silent >/dev/null
	node tests/web/web_test.mjs build-web $(BUILD)/korvane
	node tests/web/touch_test.mjs build-web

# The PCX reader under libFuzzer with ASan and UBSan (clang), from the corpus of known bad shapes.
fuzz: build
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANE_FUZZ=ON -DKORVANE_SANITIZE=ON -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SDL=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target pcx_fuzz
	@rm -rf $(FUZZ_BUILD)/corpus/pcx-seed && mkdir -p $(FUZZ_BUILD)/corpus/pcx
	@./$(BUILD)/korvane_pcx_corpus $(FUZZ_BUILD)/corpus/pcx-seed
	cd $(FUZZ_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ./pcx_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
	  corpus/pcx corpus/pcx-seed

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-web

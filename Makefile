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

DEB_BUILD ?= build-deb

.PHONY: all deps deps-play deps-test deps-web deps-windows deps-package build build-tests run \
  test test-fast bench bench-window bench-web fuzz fuzz-build fuzz-long soak install clean web web-dist \
  serve test-web docs windows test-windows dist deb release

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
deps-windows:
	@./scripts/install-deps windows
deps-package:
	@./scripts/install-deps package

# Only the game and its pictures: what a player needs.
build: deps-play
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target korvane pictures

# Everything the ordinary build has: game, tests, benchmarks and tools.
build-tests: deps-test
	@$(CONFIGURE) -DKORVANE_TESTS=ON
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./scripts/play ./$(BUILD)/korvane

# Every test; the readers of outside input under the fuzzer; the browser build in a real browser;
# then every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz
	@$(MAKE) --no-print-directory test-web
	@$(CONFIGURE_ASAN)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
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
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ./korvane_tests --gtest_filter='Soak.*'

# The browser build: game and platform unchanged, the web host, the page and the pictures.
web: deps-web build
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SDL=OFF >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(JOBS)
	@cp $(BUILD)/data/korvane.ttl $(BUILD)/data/korvane.win build-web/

# The folder to publish: only the page's files, named by their contents, with .gz beside them,
# a manifest, icons and a service worker for offline play.
web-dist: web
	@./scripts/web-dist build-web dist/web

serve: web-dist
	python3 -m http.server 8080 --bind 127.0.0.1 --directory dist/web

# The page in a real browser (headless Chromium), against the native headless host.
test-web: deps-test web-dist
	@cd tests/web && ../../scripts/quietly npm ci --no-audit --no-fund
	node tests/web/web_test.mjs build-web $(BUILD)/korvane
	node tests/web/touch_test.mjs build-web
	node tests/web/replay_test.mjs build-web $(BUILD)/korvane
	node tests/web/speaker_queue_test.mjs
	node tests/web/dist_test.mjs dist/web build-web

# The readers of outside input under libFuzzer with ASan and UBSan (clang): the PCX reader, the key
# script and the recording, each for its share of FUZZ_SECONDS, from the kept inputs of
# fuzz/corpus and the known bad shapes of a PCX file. What they find stays in the build folder.
FUZZ_TARGETS = pcx key_script recording
FUZZ_OPTIONS = -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
FUZZ_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# fuzz-long: every target at once, ten million inputs in all (the PCX reader, which decodes
# whole pictures, runs at about a tenth of the text readers' rate); what reached new code, and
# any input that broke a promise, is kept in fuzz/corpus/<target>/ for the unit tests to replay.
FUZZ_LONG_RUNS_pcx ?= 1000000
FUZZ_LONG_RUNS_key_script ?= 4500000
FUZZ_LONG_RUNS_recording ?= 4500000

fuzz-build: build-tests
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANE_FUZZ=ON -DKORVANE_SANITIZE=ON -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SDL=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))
	@rm -rf $(FUZZ_BUILD)/seed && mkdir -p $(FUZZ_BUILD)/seed/key_script $(FUZZ_BUILD)/seed/recording
	@./$(BUILD)/korvane_pcx_corpus $(FUZZ_BUILD)/seed/pcx
	@for t in $(FUZZ_TARGETS); do mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/found/$$t; done

fuzz: deps-test fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  echo "fuzz: $$t for $$(( $(FUZZ_SECONDS) / 3 )) s"; \
	  $(FUZZ_ENV) ./$(FUZZ_BUILD)/$${t}_fuzz $(FUZZ_OPTIONS) -max_total_time=$$(( $(FUZZ_SECONDS) / 3 )) \
	    -artifact_prefix=$(FUZZ_BUILD)/found/$$t/ \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t $(FUZZ_BUILD)/seed/$$t 2>$(FUZZ_BUILD)/$$t.log \
	    || { tail -n 60 $(FUZZ_BUILD)/$$t.log; exit 1; }; \
	  grep -E '^(stat::|Done|#[0-9]+ +DONE)' $(FUZZ_BUILD)/$$t.log; \
	done

fuzz-long: deps-test fuzz-build
	@$(MAKE) --no-print-directory -j 3 $(addprefix fuzz-long-,$(FUZZ_TARGETS))

fuzz-long-%:
	@$(FUZZ_ENV) ./$(FUZZ_BUILD)/$*_fuzz $(FUZZ_OPTIONS) -runs=$(FUZZ_LONG_RUNS_$*) \
	  -artifact_prefix=$(CURDIR)/fuzz/corpus/$*/ \
	  $(FUZZ_BUILD)/corpus/$* fuzz/corpus/$* $(FUZZ_BUILD)/seed/$* >$(FUZZ_BUILD)/$*-long.log 2>&1 \
	  || { tail -n 60 $(FUZZ_BUILD)/$*-long.log; exit 1; }
	@echo "fuzz-long: $*: $$(grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' \
	  $(FUZZ_BUILD)/$*-long.log | tr -s ' \n' '  ')$$(grep -o 'cov: [0-9]* ft: [0-9]*' \
	  $(FUZZ_BUILD)/$*-long.log | tail -n 1)"
	@$(FUZZ_ENV) ./$(FUZZ_BUILD)/$*_fuzz -merge=1 fuzz/corpus/$* $(FUZZ_BUILD)/corpus/$* \
	  >$(FUZZ_BUILD)/$*-merge.log 2>&1 || { tail -n 20 $(FUZZ_BUILD)/$*-merge.log; exit 1; }

# The Windows program, cross-built with MinGW-w64 against zlib, libpng and SDL2 built from
# Debian's own sources (kept in $(WINDOWS_BUILD)/libs), its pictures drawn by the generator under
# Wine; then the zip a Windows player downloads, in dist/.
WINDOWS_BUILD ?= build-windows
CONFIGURE_WINDOWS = cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
  -DKORVANE_WINDOWS_LIBS=$(CURDIR)/$(WINDOWS_BUILD)/libs -DKORVANE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null

windows: deps-windows
	@./scripts/windows-libs $(WINDOWS_BUILD)/libs
	@$(CONFIGURE_WINDOWS)
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target korvane pictures
	@./scripts/windows-zip $(WINDOWS_BUILD) dist

# Every test cross-built and run under Wine, and whole runs of korvane.exe against the Linux
# build's, byte for byte.
test-windows: windows build-tests
	@$(CONFIGURE_WINDOWS) -DKORVANE_TESTS=ON
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cd $(WINDOWS_BUILD) && KORVANE_LINUX_EXE=$(CURDIR)/$(BUILD)/korvane ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# README's row of the window's cost, measured now under Xvfb (about three minutes).
bench-window: deps-test build
	sh bench/window_readme.sh ./$(BUILD)/korvane README.md

# README's row of the page's figures: its size, load to title and cost at speed 9, measured now
# in headless Chromium (about a minute).
bench-web: deps-test web
	@cd tests/web && ../../scripts/quietly npm ci --no-audit --no-fund
	README=README.md node bench/page_cpu.mjs build-web

# README's pictures of play, from the recording kept in docs/ (tests/e2e/docs_pictures.sh checks them).
docs: build
	sh docs/pictures.sh ./$(BUILD)/korvane docs

# The release files: the source as git holds it, the Debian package built from that source, the
# page and the Windows build; SHA256SUMS lists them. The same commit gives the same bytes.
dist:
	@./scripts/release-files dist . dist
deb: deps-package dist
	@./scripts/release-files deb $(DEB_BUILD) dist
release: dist deb web-dist windows
	@./scripts/release-files web dist/web dist
	@./scripts/release-files sums dist

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(DEB_BUILD) build-web dist

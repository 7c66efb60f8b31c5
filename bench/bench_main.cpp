// The one entry point of korvane_bench; each bench/*.cpp file only registers its benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();

# Two commands for a fresh machine:
#   make run   installs what is missing, builds the program and starts it
#   make test  checks that includes point down the layers (scripts/check-includes), installs what
#              is missing, builds with sanitizers and runs every test (after a bounded fuzzing
#              run of every decoder listed in tests/fuzz/targets)
# and one for threads (not run by CI):
#   make tsan  builds the tests with ThreadSanitizer in build/tsan and runs the whole suite
#              TSAN_RUNS times (default 2); a race report or a failed test fails it
# and one for speed (never failing on time):
#   make bench builds optimised and runs the benchmarks of the hot paths, each group of cases in
#              a process of its own; each case prints its ratio to a floor measured in the same
#              run (BENCH_ARGS: Google Benchmark's options)
#   make bench-smoke runs every benchmark case once, at its smallest size, in the sanitized test
#              build (what CI runs: each case must do its work; no second, optimised build)

JOBS ?= $(shell nproc)
TSAN_RUNS ?= 2
CMAKE_GENERATOR := -G Ninja

.PHONY: run test tsan bench bench-smoke deps check-includes build-run build-test build-tsan build-bench clean

deps:
	@scripts/install-deps

check-includes:
	scripts/check-includes src

build-run: deps
	cmake -S . -B build/run $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DZUDAZEV_BUILD_TESTS=OFF -DZUDAZEV_SANITIZE=OFF
	cmake --build build/run --parallel $(JOBS)

run: build-run
	./build/run/zudazev $(ARGS)

# The sanitized test build also builds the benchmark program, for bench-smoke.
# clang compiles it: with the sanitizers at -O0 it takes about half the time gcc does.
build-test: deps
	cmake -S . -B build/test $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DZUDAZEV_BUILD_APP=OFF -DZUDAZEV_SANITIZE=ON -DZUDAZEV_BUILD_BENCH=ON
	cmake --build build/test --parallel $(JOBS)

test: check-includes build-test
	scripts/run-fuzz build/fuzz
	scripts/run-tests build/test

build-tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	      -DZUDAZEV_BUILD_APP=OFF -DZUDAZEV_SANITIZE=OFF -DZUDAZEV_TSAN=ON
	cmake --build build/tsan --parallel $(JOBS)

tsan: build-tsan
	scripts/run-tsan build/tsan $(TSAN_RUNS)

build-bench: deps
	cmake -S . -B build/bench $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DZUDAZEV_BUILD_APP=OFF -DZUDAZEV_BUILD_TESTS=OFF -DZUDAZEV_BUILD_BENCH=ON -DZUDAZEV_SANITIZE=OFF
	cmake --build build/bench --parallel $(JOBS) --target zudazev_bench

BENCH_ARGS ?= --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

bench: build-bench
	scripts/run-bench build/bench $(BENCH_ARGS)

bench-smoke: build-test
	scripts/run-bench-smoke build/test

clean:
	rm -rf build

# Two commands for a fresh machine:
#   make run   installs what is missing, builds the program and starts it
#   make test  checks that includes point down the layers (scripts/check-includes), installs what
#              is missing, builds with sanitizers and runs every test (after a bounded fuzzing
#              run of every decoder listed in tests/fuzz/targets)

JOBS ?= $(shell nproc)
CMAKE_GENERATOR := -G Ninja

.PHONY: run test deps check-includes build-run build-test clean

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

build-test: deps
	cmake -S . -B build/test $(CMAKE_GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	      -DZUDAZEV_BUILD_APP=OFF -DZUDAZEV_SANITIZE=ON
	cmake --build build/test --parallel $(JOBS)

test: check-includes build-test
	scripts/run-fuzz build/fuzz
	scripts/run-tests build/test

clean:
	rm -rf build

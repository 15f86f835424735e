# make run    installs what is missing, builds the two programs and the demo, and starts the engine on it
# make test   installs what is missing, builds with ASan and UBSan, and runs every test
# make bench  builds the benchmarks in Release and runs them
# make tsan   builds with ThreadSanitizer and runs the threaded tests (test suites named Threaded...)
.PHONY: all setup build run test bench tsan clean

JOBS ?= $(shell nproc)

all: build

setup:
	@bash tools/setup.sh

build: setup
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	cd build/demo/game && ./orvane

test: setup
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF -DORVANE_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $$b; done

tsan: setup
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_TSAN=ON
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS) --timeout 300 -R '^Threaded'

clean:
	rm -rf build build-test build-bench build-tsan

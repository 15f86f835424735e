# make run    installs what is missing, builds the two programs and the demo, and starts the engine on it
# make test   installs what is missing, builds with ASan and UBSan, and runs every test
# make bench  installs the anchor libraries if missing, builds the benchmarks in Release, runs them and
#             prints one table of the engine against its anchors (the log: build-bench/bench.log)
# make tsan   builds with ThreadSanitizer and runs the threaded tests (test suites named Threaded...)
# make fuzz   installs clang and libFuzzer if missing, builds the fuzz targets, seeds them and runs each
#             for FUZZ_SECONDS (60) seconds, FUZZ_JOBS (1) at a time
.PHONY: all setup build run test bench tsan fuzz clean

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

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

bench:
	@bash tools/setup.sh bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF -DORVANE_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $$b; done 2>&1 | tee build-bench/bench.log
	@echo; python3 tools/bench_table.py build-bench/bench.log

tsan: setup
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_TSAN=ON
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan_suppressions.txt \
	  ctest --output-on-failure -j $(JOBS) --timeout 300 -R '^Threaded'

fuzz:
	@bash tools/setup.sh fuzz
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TESTS=OFF
	cmake --build build-fuzz --target installer_fuzz engine_fuzz
	bash tools/run_fuzz.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build build-test build-bench build-tsan build-fuzz

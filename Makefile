# The two commands of the README's Quick start, and the steps behind them.
#   make demo   installs what is missing, builds, and runs the whole chain on its defaults
#   make test   installs what is missing, builds, and runs every test (sanitizer builds included)
# Beside them: make fuzz (longer fuzzing runs) and make bench (benchmarks into docs/performance.md).

CMAKE ?= cmake
CTEST ?= ctest
JOBS ?= 2
FUZZ_SECONDS ?= 60

.PHONY: demo test deps build test-release test-asan test-tsan test-fuzz fuzz bench clean

demo: deps build
	scripts/demo.sh

test: deps test-release test-asan test-tsan test-fuzz

deps:
	scripts/install-deps.sh

build:
	$(CMAKE) --preset release >/dev/null
	$(CMAKE) --build --preset release -j $(JOBS)

test-release: build
	$(CTEST) --preset release -j $(JOBS)

# The sanitizer builds run the C++ tests; the simulator's own tests run once, above.
test-asan:
	$(CMAKE) --preset asan >/dev/null
	$(CMAKE) --build --preset asan -j $(JOBS)
	$(CTEST) --preset asan -j $(JOBS) -LE node

test-tsan:
	$(CMAKE) --preset tsan >/dev/null
	$(CMAKE) --build --preset tsan -j $(JOBS)
	$(CTEST) --preset tsan -j $(JOBS) -LE node

# The fuzz targets (clang, libFuzzer, ASan + UBSan): a short run of each over its seeds.
test-fuzz:
	$(CMAKE) --preset fuzz >/dev/null
	$(CMAKE) --build --preset fuzz -j $(JOBS)
	$(CTEST) --preset fuzz -L fuzz

# Each fuzz target for FUZZ_SECONDS seconds, one process at a time; findings stay in build/fuzz/fuzz.
fuzz: deps
	$(CMAKE) --preset fuzz >/dev/null
	$(CMAKE) --build --preset fuzz -j $(JOBS)
	fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# The benchmarks, optimised (build/bench), with repetitions; results into docs/performance.md.
bench: deps
	JOBS=$(JOBS) scripts/bench.sh

clean:
	rm -rf build

# The two set-up commands on a fresh Debian 12 machine are `make run` and
# `make test`; everything else is for developers.
BUILD      ?= build
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
BENCH_FLAGS ?=
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all deps configure build run test bench bench-build fuzz tsan demo install install-udev package clean

all: build

# `make run` installs what building and running need; `make test`, `make
# bench` and `make fuzz` add their own tools.
deps:
	@bash scripts/install-deps.sh run

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/kestrel

# Configured again after the test tools are installed, so that a build folder
# made by `make run` (without GoogleTest) gains the tests.
test: configure
	@bash scripts/install-deps.sh test
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	bash scripts/run-tests.sh $(BUILD)

# Builds the benchmarks without running them (CI does this so they cannot rot).
bench-build:
	@bash scripts/install-deps.sh bench
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKESTREL_TESTS=OFF -DKESTREL_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)

# Fails when a figure misses its goal; `make bench BENCH_FLAGS=--no-fail`
# only prints the table.
bench: bench-build
	bash scripts/run-benchmarks.sh $(BENCH_BUILD) $(BENCH_FLAGS)

fuzz:
	@bash scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_TESTS=OFF -DKESTREL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $${FUZZ_SECONDS:-60}

tsan:
	@bash scripts/install-deps.sh test
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan-suppressions.txt $${TSAN_OPTIONS:-}" \
	  KESTREL_TEST_LABEL='threads|windows' bash scripts/run-tests.sh $(TSAN_BUILD)

demo: build
	bash scripts/run-demo.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, kestrel_<version>_amd64.deb in the build folder.
package: build
	cd $(BUILD) && cpack -G DEB

install-udev: build
	install -m 0644 $(BUILD)/bin/70-kestrel.rules /etc/udev/rules.d/70-kestrel.rules
	-udevadm control --reload-rules && udevadm trigger --subsystem-match=hidraw

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)

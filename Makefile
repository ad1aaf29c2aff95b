# Thin wrapper over CMake: `make run` and `make test` are the two commands to remember.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench package clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/orvinta && ./orvinta

test: build
	@scripts/run-tests.sh $(BUILD)

package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	@scripts/run-bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)

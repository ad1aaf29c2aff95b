# Thin wrapper over CMake: `make run` and `make test` are the two commands to remember.
BUILD ?= build
JOBS ?= $(shell nproc)
# More settings for a new build tree, e.g. CMAKE_ARGS=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON (.ci/run).
CMAKE_ARGS ?=

# A second tree with the other engine, Qt WebEngine: only its engine test is built and run, so
# that the option keeps building and working.
QTWEBENGINE_BUILD ?= $(BUILD)-qtwebengine

.PHONY: all deps build build-qtwebengine run test bench package clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(QTWEBENGINE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(QTWEBENGINE_BUILD) -DCMAKE_BUILD_TYPE=Release -DORVINTA_WEB_ENGINE=qtwebengine $(CMAKE_ARGS)

build-qtwebengine: deps $(QTWEBENGINE_BUILD)/CMakeCache.txt
	cmake --build $(QTWEBENGINE_BUILD) -j $(JOBS) --target tst_engine_web_view

run: build
	cd $(BUILD)/orvinta && ./orvinta

test: build build-qtwebengine
	@scripts/run-tests.sh $(BUILD) $(QTWEBENGINE_BUILD)

package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	@scripts/run-bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(QTWEBENGINE_BUILD)

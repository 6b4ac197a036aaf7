# The two commands of a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
RELEASE_BUILD ?= build-release
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs after its corpus.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_server_frame_parser fuzz_server_frame_reader fuzz_client_frame_reader fuzz_lang_file
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc)
# Extra CMake settings; CI passes -DQUORVEL_WERROR=ON.
CMAKE_ARGS ?=
# No "Entering/Leaving directory" lines from the makes that CMake runs.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build run demo-reset test test-sanitize bench package pictures format format-check clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# The demo needs the client, quorvel-page beside it and the simulator only;
# the tests are built by `make test`.
run: configure
	@echo "Building the client, quorvel-page and the simulator (the first time takes a few minutes)..."
	@cmake --build $(BUILD) -j$(JOBS) --target quorvel-client quorvel-page quorvel-sim
	@bash scripts/run-demo.sh $(BUILD)

# The demo starts again from a fresh registration, lists and report: removes run/ only.
demo-reset:
	@rm -rf run
	@echo "Removed run/; the next make run starts the demo afresh."

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j$(JOBS)

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQUORVEL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $(FUZZ_TARGETS)
	@bash scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_BUILD) -j$(JOBS) --target bench_report_ingest bench_report_loopback bench_report_grid bench_report_export bench_lang_save bench_startup bench_page_storm bench_report_stream
	@$(RELEASE_BUILD)/bench/bench_report_ingest
	@$(RELEASE_BUILD)/bench/bench_report_loopback
	@$(RELEASE_BUILD)/bench/bench_report_grid
	@$(RELEASE_BUILD)/bench/bench_report_export
	@$(RELEASE_BUILD)/bench/bench_lang_save
	@xvfb-run -a $(RELEASE_BUILD)/bench/bench_startup
	@$(RELEASE_BUILD)/bench/bench_page_storm
	@$(RELEASE_BUILD)/bench/bench_report_stream

# The Debian packages quorvel-client, quorvel-page, quorvel-client-common and
# quorvel-sim, with their .changes,
# in $(PACKAGE_BUILD), built by dpkg-buildpackage (debian/) with the test
# suite; DEB_BUILD_OPTIONS=nocheck leaves the tests out.
package: deps
	@QUORVEL_CMAKE_ARGS="$(CMAKE_ARGS)" bash scripts/build-package.sh $(PACKAGE_BUILD) $(JOBS)

pictures: build
	@xvfb-run -a $(BUILD)/tools/render-windows docs/pictures

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming file and line, where the code is not as `make format` leaves it.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(RELEASE_BUILD) $(PACKAGE_BUILD) $(FUZZ_BUILD) run

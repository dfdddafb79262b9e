# Set-up and build on a Debian machine: `make run` builds the program and its resources alone and
# starts it, `make test` builds everything and runs every test, `make test-sanitized` runs them
# again built with AddressSanitizer and UndefinedBehaviorSanitizer.
BUILD ?= build
SANITIZED_BUILD ?= build-sanitized
JOBS ?= $(shell nproc)

PACKAGES = cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-private-dev qt6-multimedia-dev qt6-svg-dev \
  libqt6sql6-sqlite qt6-image-formats-plugins libboost-context-dev libxml2-dev zlib1g-dev \
  libxcb1-dev libgtest-dev googletest curl whois libplist-utils xvfb xauth xclip clang aria2 axel \
  fonts-dejavu-core fonts-liberation2 desktop-file-utils shared-mime-info

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test test-sanitized clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program's target brings its resources along; tests, benchmarks and fuzz replay wait for `make test`.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target zol-tarnquill
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: starting the program under Xvfb"; xvfb-run -a $(BUILD)/bin/zol-tarnquill; \
	else $(BUILD)/bin/zol-tarnquill; fi

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# clang with both sanitizers, in a folder of its own; no benchmarks (their sizes are for speed).
# -O1 and line tables only keep the build short and the stacks readable. ccache when installed.
LAUNCHER = $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

test-sanitized: deps
	@[ -f $(SANITIZED_BUILD)/build.ninja ] || cmake -S . -B $(SANITIZED_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
	  -DZOL_SANITIZE=ON -DZOL_BENCH=OFF $(LAUNCHER)
	cmake --build $(SANITIZED_BUILD) -j $(JOBS)
	cd $(SANITIZED_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

clean:
	rm -rf $(BUILD) $(SANITIZED_BUILD)

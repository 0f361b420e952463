# The two commands of the README: `make run` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
BENCH_BUILD_DIR ?= build-bench

PACKAGES := qt6-base-dev libpulse-dev libxcb1-dev libxcb-keysyms1-dev lame \
	pulseaudio pulseaudio-utils pavucontrol xvfb xdotool x11-utils sox cmake g++ make \
	pkg-config xdg-utils ccache procps \
	trayer dbus python3-dbus python3-gi

.PHONY: deps build run test bench clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  SUDO=; [ "$$(id -u)" -eq 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIN_TESTS=OFF -DVORLIN_BENCH=OFF >/dev/null
	cmake --build $(BUILD_DIR) -j$(JOBS) --target vorlin

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display (DISPLAY is not set); start Vorlin from a desktop session."; exit 1; fi
	./$(BUILD_DIR)/vorlin

test: deps
	cmake -S . -B $(TEST_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DVORLIN_SANITIZE=ON -DVORLIN_BENCH=OFF >/dev/null
	cmake --build $(TEST_BUILD_DIR) -j$(JOBS)
	scripts/test-services.sh run -- ctest --test-dir $(TEST_BUILD_DIR) --output-on-failure -j2

bench: deps
	cmake -S . -B $(BENCH_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVORLIN_TESTS=OFF >/dev/null
	cmake --build $(BENCH_BUILD_DIR) -j$(JOBS)
	scripts/test-services.sh run -- bench/run-benchmarks.sh $(BENCH_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(BENCH_BUILD_DIR)

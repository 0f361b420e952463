# The two commands of the README: `make run` and `make test`. `make install`, `make uninstall` and
# `make package` install Vorlin as a desktop application or build its Debian package.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
BENCH_BUILD_DIR ?= build-bench
INSTALL_BUILD_DIR ?= build-release
PREFIX ?= /usr/local

PACKAGES := qt6-base-dev libpulse-dev libxcb1-dev libxcb-keysyms1-dev lame \
	pulseaudio pulseaudio-utils pavucontrol xvfb xdotool x11-utils sox cmake g++ make \
	pkg-config xdg-utils ccache procps desktop-file-utils appstream dpkg-dev file man-db \
	pipewire pipewire-pulse pipewire-bin wireplumber dbus trayer python3-dbus python3-gi \
	qt6-wayland weston lintian libglib2.0-bin flac opus-tools libsox-fmt-mp3 at-spi2-core python3-pyatspi

.PHONY: deps build run test bench release-build install uninstall package clean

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
	scripts/test-services.sh --server pulseaudio run -- ctest --test-dir $(TEST_BUILD_DIR) --output-on-failure -j2
	@# Users run either server: the sound-server tests again on PipeWire's PulseAudio server.
	scripts/test-services.sh --server pipewire run -- ctest --test-dir $(TEST_BUILD_DIR) --output-on-failure -j2 -L sound
	@# Users run either display server: the window tests again on a headless Wayland compositor.
	scripts/test-services.sh --display wayland run -- ctest --test-dir $(TEST_BUILD_DIR) --output-on-failure -j2 -L window

# BENCH_SECONDS: each measured stretch (a shorter one while trying changes); BENCH_ONLY: the
# benchmarks to run by name (program, recording, meter), all when empty.
BENCH_SECONDS ?= 60
BENCH_ONLY ?=
bench: deps
	cmake -S . -B $(BENCH_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVORLIN_TESTS=OFF >/dev/null
	cmake --build $(BENCH_BUILD_DIR) -j$(JOBS)
	BENCH_PROGRAM_SECONDS=$(BENCH_SECONDS) BENCH_RECORDING_SECONDS=$(BENCH_SECONDS) \
	  BENCH_METER_SECONDS=$(BENCH_SECONDS) BENCH_ONLY="$(BENCH_ONLY)" \
	  scripts/test-services.sh run -- bench/run-benchmarks.sh $(BENCH_BUILD_DIR)

# Built with Debian's own hardening flags (fortified functions, stack protector, relocations
# read-only and bound at start), as Debian builds its packages; the flags are taken when
# $(INSTALL_BUILD_DIR) is first configured.
HARDENING := DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
release-build: deps
	cmake -S . -B $(INSTALL_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVORLIN_TESTS=OFF -DVORLIN_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DCMAKE_CXX_FLAGS="$$($(HARDENING) CPPFLAGS) $$($(HARDENING) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(HARDENING) LDFLAGS)" >/dev/null
	cmake --build $(INSTALL_BUILD_DIR) -j$(JOBS)

# PREFIX=/usr/local by default; DESTDIR stages the tree elsewhere, as packagers do.
install: release-build
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD_DIR)

# Removes the files the last install from $(INSTALL_BUILD_DIR) wrote, and only those. The manifest
# lists them without DESTDIR: give the same DESTDIR as to the install.
uninstall:
	@manifest=$(INSTALL_BUILD_DIR)/install_manifest.txt; \
	if [ ! -f "$$manifest" ]; then echo "make uninstall: no $$manifest: nothing was installed from $(INSTALL_BUILD_DIR)"; exit 1; fi; \
	while IFS= read -r f || [ -n "$$f" ]; do \
	  [ -n "$$f" ] || continue; \
	  f="$(DESTDIR)$$f"; \
	  if [ -e "$$f" ] || [ -L "$$f" ]; then rm -f -- "$$f" && echo "Removed $$f"; fi; \
	done <"$$manifest"

# The Debian package, with its library dependencies found by dpkg-shlibdeps.
package: release-build
	cd $(INSTALL_BUILD_DIR) && cpack -G DEB
	@ls -1 $(INSTALL_BUILD_DIR)/*.deb

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(BENCH_BUILD_DIR) $(INSTALL_BUILD_DIR)

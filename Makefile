# A thin front over the CMake presets. Every target installs what it needs first.
PRESET ?= release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
STAMP := build/.deps-installed

.PHONY: all deps build test test-stress bench clean asan run package package-test windows \
	windows-test windows-package windows-sign reproducible-check format lint

all: build

# The install script is cheap when everything is there, but we still skip it once it has passed
# for the current version of the script.
$(STAMP): scripts/install-deps
	scripts/install-deps
	@mkdir -p build && touch $@

deps:
	scripts/install-deps
	@mkdir -p build && touch $(STAMP)

build: $(STAMP)
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

# Starts the program; without a display it says how to run it under Xvfb instead.
run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display to show the window on; run it under Xvfb: xvfb-run make run" >&2; \
	  exit 2; \
	fi
	build/$(PRESET)/app/depositor-check

test: build
	ctest --preset $(PRESET) -j $(JOBS)
	@if [ "$(PRESET)" = release ] && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then \
	  $(MAKE) windows-test; \
	fi

# The window tests of the release and asan builds STRESS_RUNS times each, pinned to two cores next
# to two busy loops; stops at the first failing round (scripts/test-stress says more).
STRESS_RUNS ?= 20
test-stress: $(STAMP)
	$(MAKE) build PRESET=release
	$(MAKE) build PRESET=asan
	scripts/test-stress $(STRESS_RUNS)

# depositor-check.exe, cross-built with mingw-w64: build/windows/app/depositor-check.exe
windows: $(STAMP)
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# The release archive and installer: build/windows/depositor-check-<version>-windows-x64.zip and
# .msi, with their SHA256SUMS.
windows-package: windows
	cd build/windows && cpack -G ZIP
	cmake --build --preset windows --target msi
	scripts/release-sums build/windows depositor-check-*-windows-x64.zip depositor-check-*-windows-x64.msi

# The same, signed: both programs before they are packed, then the installer (a PKCS#12 file in
# WINDOWS_SIGN_PKCS12, its password in WINDOWS_SIGN_PASSWORD, a time-stamping server's address in
# WINDOWS_SIGN_TIMESTAMP if wanted; scripts/windows-sign). Without a certificate it stops at once.
windows-sign: windows
	scripts/windows-sign build/windows/app/depositor-check.exe build/windows/cli/depositor-check-cli.exe
	cd build/windows && cpack -G ZIP
	cmake --build --preset windows --target msi
	scripts/windows-sign "$$(ls -t build/windows/depositor-check-*-windows-x64.msi | head -n 1)"
	scripts/release-sums build/windows depositor-check-*-windows-x64.zip depositor-check-*-windows-x64.msi

# Its tests under Wine and Xvfb.
windows-test: windows
	scripts/windows-test

# The Debian package, written to build/$(PRESET)/ with its SHA256SUMS (install it with
# apt install ./<file>.deb).
package: build
	cd build/$(PRESET) && umask 022 && cpack -G DEB # the modes of the .deb's ar members
	scripts/release-sums build/$(PRESET) depositor-check_*.deb

# The package installed with apt-get into a clean Debian 12 root made by debootstrap, started,
# removed (needs root and Debian's mirror; downloads are kept in build/package-test-cache).
package-test: package
	packaging/tests/install_test.sh "$$(ls -t build/$(PRESET)/depositor-check_*.deb | head -n 1)" \
	  build/package-test-cache

# Two clean clones of the committed sources built one after the other in different folders must
# make the same .deb, programs, zip and MSI (scripts/reproducible-check; diffoscope shows any
# difference). Not part of make test: it builds everything twice.
reproducible-check: $(STAMP)
	scripts/install-deps --reproducible
	scripts/reproducible-check $(JOBS)

bench: $(STAMP)
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target benchmarks
	cmake --build --preset release --target run-benchmarks
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then \
	  cmake --preset windows && \
	  cmake --build --preset windows -j $(JOBS) --target benchmarks && \
	  scripts/windows-bench; \
	fi

asan:
	$(MAKE) test PRESET=asan

# The C++ sources formatted by .clang-format with clang-format 14 (scripts/format).
format: $(STAMP)
	scripts/format

# shellcheck over scripts/ and .ci/, and the sources' formatting checked (scripts/lint).
lint: $(STAMP)
	scripts/lint

clean:
	rm -rf build

# Every libFuzzer target for FUZZ_SECONDS each, built with clang by the fuzz preset.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: $(STAMP)
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers $(FUZZ_SECONDS)

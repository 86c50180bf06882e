# Every target installs what it lacks from Debian's archive first.
CMAKE_GEN := -G Ninja

.PHONY: run run-windows test unit fuzz bench package windows linux web web-site icons install clean

PREFIX ?= /usr/local

# The page "Dona" opens: DONATION_URL=https://... on any target that builds, or
# in the environment. Taken as written ($ included) and handed to the scripts
# and nested makes through the environment. Every configure step first drops
# the cached address, so without DONATION_URL a build directory that had
# another one goes back to the example address.
override DONATION_URL := $(value DONATION_URL)
export DONATION_URL
# The publisher's profile: PUBLISHER=path/to/profile.cmake on any target that
# builds (packaging/publisher-example.cmake shows one). Handed on as an absolute
# path; every configure step first drops the profile's fields, so a build
# directory always holds what this profile (or none) says, and DONATION_URL,
# given on the command line, wins over the profile's address.
override PUBLISHER := $(if $(PUBLISHER),$(abspath $(PUBLISHER)))
export PUBLISHER
# The profile's fields, as cmake/publisher.cmake lists them in ESTRAZIA_PROFILE_KEYS,
# read by CMake itself as packaging/package.sh reads them, in the recipe's shell
# (so after the recipe has installed cmake). An empty answer stops the build:
# without the -U options the old profile's values would stay in the build directory.
READ_PROFILE_FIELDS = fields=$$(cmake -DNAMES=ON -P cmake/profile_fields.cmake) && [ -n "$$fields" ] || \
    { echo "make: no profile fields read from ESTRAZIA_PROFILE_KEYS in cmake/publisher.cmake" >&2; exit 1; };
PROFILE_ARGS = $$(printf -- '-U%s ' $$fields) $${PUBLISHER:+-C "$$PUBLISHER"} \
    $${DONATION_URL:+"-DESTRAZIA_DONATION_URL=$$DONATION_URL"}

# Build the Linux program and start it on the current display.
run:
	$(if $(DISPLAY),,$(error make run needs a display to show the program on, and DISPLAY is not set))
	@$(MAKE) --no-print-directory linux
	build/linux/estrazia

run-windows: windows
	scripts/run-windows.sh

# Build everything and run every test, with a private Xvfb.
test:
	scripts/test.sh

# Unit tests over the in-memory toolkit, with ASan and UBSan.
unit:
	scripts/install-deps.sh core
	$(READ_PROFILE_FIELDS) cmake -S . -B build/unit $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DESTRAZIA_SANITIZE=ON $(PROFILE_ARGS)
	cmake --build build/unit
	cd build/unit && ctest --output-on-failure --timeout 600

# The text rule and Rnd under libFuzzer (clang, ASan, UBSan) for 20 s.
fuzz:
	scripts/fuzz.sh

# The three programs measured against their yardsticks, the page in each of the
# three browser engines: one table (about fifteen minutes; BENCH_QUICK=1 runs each measure once).
bench:
	scripts/bench.sh

# dist/: the Windows zip and setup, the MSIX, winget's manifests, the .deb, the
# web zip and SHA256SUMS, stamped with the commit time, then checked; signed when
# SIGN_PKCS12 or SIGN_KEY names a key. Each format's folder under packaging/ says how.
package:
	packaging/package.sh

# The Windows program and its tests, cross-built: build/windows/estrazia.exe
# CMake keeps the compiler it first found, so a build directory made with
# another one than the toolchain file names (the POSIX threads flavour, once)
# is configured afresh.
WINDOWS_CXX := $(shell sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$$/\1/p' cmake/mingw-w64.cmake)
windows:
	scripts/install-deps.sh core windows
	$(READ_PROFILE_FIELDS) cmake $$(grep -qsF '/$(WINDOWS_CXX)")' build/windows/CMakeFiles/*/CMakeCXXCompiler.cmake || echo --fresh) \
	    -S . -B build/windows $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(PROFILE_ARGS)
	cmake --build build/windows

# The Linux program over Qt 6 Widgets: build/linux/estrazia with xico.ico beside it.
linux:
	scripts/install-deps.sh core linux
	$(READ_PROFILE_FIELDS) cmake -S . -B build/linux $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DESTRAZIA_QT=ON $(PROFILE_ARGS)
	cmake --build build/linux --target estrazia

# The browser build: build/web/site, served on 127.0.0.1 only.
web: web-site
	node scripts/serve-web.mjs build/web/site $(or $(PORT),8080)

# em++'s JavaScript optimiser finds Debian's acorn only through NODE_PATH when
# the node on PATH is not Debian's own.
web-site:
	scripts/install-deps.sh core web
	$(READ_PROFILE_FIELDS) NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=MinSizeRel $(PROFILE_ARGS)
	NODE_PATH=/usr/share/nodejs cmake --build build/web

# Every picture of the icon drawn again from assets/icon.svg: assets/icons/,
# assets/xico.ico and the contact sheet docs/icons.png (about 15 s).
icons:
	scripts/install-deps.sh icons
	python3 assets/make_icons.py

# Program, icon, desktop entry and manual page under $(PREFIX); games/estrazia links to libexec/estrazia/.
install: linux
	cmake --install build/linux --prefix $(PREFIX)

clean:
	rm -rf build dist

# Every target installs what it lacks from Debian's archive first.
CMAKE_GEN := -G Ninja

.PHONY: run run-windows test unit fuzz windows clean

# Build the program and start it on the current display.
run: run-windows

run-windows: windows
	scripts/run-windows.sh

# Build everything and run every test, with a private Xvfb.
test:
	scripts/test.sh

# Unit tests over the in-memory toolkit, with ASan and UBSan.
unit:
	scripts/install-deps.sh core
	cmake -S . -B build/unit $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DESTRAZIA_SANITIZE=ON
	cmake --build build/unit
	cd build/unit && ctest --output-on-failure

# The text rule and Rnd under libFuzzer (clang, ASan, UBSan) for 20 s.
fuzz:
	scripts/fuzz.sh

# The Windows program and its tests, cross-built: build/windows/estrazia.exe
windows:
	scripts/install-deps.sh core windows
	cmake -S . -B build/windows $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build build/windows

clean:
	rm -rf build dist

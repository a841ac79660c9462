# A thin layer over CMake. `make run` and `make test` first install what is missing.
BUILD ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: setup build run test clean install deb

setup:
	./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cp samples/DEMO.NFO $(BUILD)/DEMO.NFO
	$(BUILD)/tpedit $(BUILD)/DEMO

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# bin/tpedit, the window module in lib/tpedit/, the manual page, the desktop entry, the README.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, $(BUILD)/tpedit_VERSION_ARCH.deb.
deb: build
	cd $(BUILD) && cpack -G DEB

# TPEDIT.COM, the same editor as a DOS program (a 386 or later), in build-dos/.
.PHONY: dos
dos: setup
	$(MAKE) -f src/dos/dos.mk

# The editor as a web page, build-web/index.html (Debian's emscripten).
.PHONY: web
web: setup
	./scripts/setup.sh scripts/packages/web/build.txt
	$(MAKE) -f src/hosts/web/web.mk

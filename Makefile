# A thin layer over CMake. `make run` and `make test` first install what is missing: make run
# what the editor needs (scripts/packages/run-*.txt), make test that and what the tests need
# (test-*.txt); make dos, make deb and make web add their own lists.
BUILD ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: setup build run test clean install deb

RUN_PACKAGES := $(wildcard scripts/packages/run-*.txt)
TEST_PACKAGES := $(RUN_PACKAGES) $(wildcard scripts/packages/test-*.txt)
PACKAGES = $(RUN_PACKAGES)
test: PACKAGES = $(TEST_PACKAGES)
dos: PACKAGES = $(RUN_PACKAGES) scripts/packages/dos.txt
deb: PACKAGES = $(RUN_PACKAGES) scripts/packages/package.txt
web: PACKAGES = $(RUN_PACKAGES) scripts/packages/web/build.txt

setup:
	./scripts/setup.sh $(PACKAGES)

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The sample is copied only when there is none yet, so that a run goes on with the last one's edits.
run: build $(BUILD)/DEMO.NFO
	$(BUILD)/tpedit $(BUILD)/DEMO

$(BUILD)/DEMO.NFO: | build
	cp samples/DEMO.NFO $@

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# bin/tpedit, the window and PNG modules in lib/tpedit/, the manual page, the desktop entry, the README.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Takes away what the last make install put, by the list cmake --install left in the build folder,
# and the folders of tpedit's own once empty; folders that hold anything else stay.
.PHONY: uninstall
uninstall:
	@test -f $(BUILD)/install_manifest.txt || \
	  { echo "make uninstall: $(BUILD)/install_manifest.txt is missing: nothing was installed from $(BUILD)" >&2; exit 1; }
	xargs -d '\n' rm -f -- <$(BUILD)/install_manifest.txt
	xargs -d '\n' -n 1 dirname <$(BUILD)/install_manifest.txt | grep '/tpedit$$' | sort -u | \
	  xargs -r -d '\n' rmdir --ignore-fail-on-non-empty --
	rm -f $(BUILD)/install_manifest.txt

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
	$(MAKE) -f src/hosts/web/web.mk

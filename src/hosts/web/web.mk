# The editor as a web page: build-web/index.html, one self-contained file that works from disk
# and from any static web server. Run from the repository's top: make -f src/hosts/web/web.mk
WEBBUILD ?= build-web
# Debian's emcc runs its JavaScript optimizer with node-acorn from here.
export NODE_PATH := /usr/share/nodejs
EMXX := em++
CORE_SOURCES := $(wildcard $(addsuffix /*.cpp,$(file <src/core/folders.txt)))
# The editor and the emulated PC with what they use, for the page and for the native tool that
# draws its first picture.
EDITOR_SOURCES := $(CORE_SOURCES) $(wildcard src/pc/*.cpp) src/text/cp437.cpp src/text/names.cpp src/files/durable.cpp \
  src/hosts/typedtext.cpp src/hosts/picture.cpp
WEB_SOURCES := $(EDITOR_SOURCES) src/hosts/pckeyboard.cpp src/hosts/timeofday.cpp src/hosts/web/keycodes.cpp \
  src/hosts/web/web_host.cpp
# The page's exports: the command line's table of formats and its writers (the PNG's the page's
# own, pagepng.cpp), without the commands, their files and the PNG module. Only the table's
# readers throw, on bad input, and the page reads no art file: a throw would end the program
# instead.
FORMAT_SOURCES := $(filter-out $(addprefix src/formats/,commands.cpp files.cpp png.cpp pngloader.cpp pngmodule.cpp), \
  $(wildcard src/formats/*.cpp)) src/text/colour.cpp src/hosts/web/pagepng.cpp src/hosts/web/exports.cpp
EXCEPTIONS := -fno-exceptions
CXXFLAGS_WEB = -O2 -std=c++20 $(EXCEPTIONS) -fno-rtti -Wall -Wextra -Werror -Isrc
OBJECTS := $(patsubst src/%.cpp,$(WEBBUILD)/obj/%.o,$(WEB_SOURCES) $(FORMAT_SOURCES)) $(WEBBUILD)/obj/vgafont_table.o
$(patsubst src/%.cpp,$(WEBBUILD)/obj/%.o,$(FORMAT_SOURCES)): EXCEPTIONS := -fignore-exceptions
# webSleep is the one import that suspends the editor; its stack is kept while it waits. The
# page compiles the program once and starts it afresh for every file (instantiateWasm).
LINKFLAGS_WEB := -O2 -sASYNCIFY -sASYNCIFY_IMPORTS='["__asyncjs__webSleep"]' -sASYNCIFY_STACK_SIZE=65536 \
  -sMODULARIZE -sEXPORT_NAME=createTpedit -sENVIRONMENT=web -sINVOKE_RUN=0 \
  -sEXPORTED_RUNTIME_METHODS='["FS","callMain","stringToUTF8"]' -sEXPORTED_FUNCTIONS='["_main","_malloc","_free"]' --embed-file samples/DEMO.NFO@/sample/DEMO.NFO
# The page's own scripts, run as one in this order (page.js first).
PAGE_SCRIPTS := $(addprefix src/hosts/web/,page.js touch.js toolbar.js keep.js)

.PHONY: all
all: $(WEBBUILD)/index.html

$(WEBBUILD)/obj/%.o: src/%.cpp
	@mkdir -p $(dir $@)
	$(EMXX) $(CXXFLAGS_WEB) -MMD -c $< -o $@

# The font table is made here from fonts-pc by a native tool and never committed.
$(WEBBUILD)/fontgen: src/hosts/web/fontgen.cpp src/text/vgafont.cpp src/text/cp437.cpp
	@mkdir -p $(dir $@)
	g++ -O2 -std=c++20 -Wall -Wextra -Werror -Isrc $^ $$(pkg-config --cflags --libs freetype2) -o $@

$(WEBBUILD)/gen/vgafont_table.cpp: $(WEBBUILD)/fontgen
	@mkdir -p $(dir $@)
	$(WEBBUILD)/fontgen $@

$(WEBBUILD)/obj/vgafont_table.o: $(WEBBUILD)/gen/vgafont_table.cpp
	@mkdir -p $(dir $@)
	$(EMXX) $(CXXFLAGS_WEB) -c $< -o $@

# The page's first picture is the editor's start-up screen on the sample page, drawn here by a
# native build of the editor on the scripted host (firstframe.cpp).
NATIVE_SOURCES := $(EDITOR_SOURCES) src/hosts/scripted/scripted_host.cpp src/hosts/editorentry.cpp \
  src/hosts/web/firstframe.cpp
NATIVE_OBJECTS := $(patsubst src/%.cpp,$(WEBBUILD)/native/%.o,$(NATIVE_SOURCES)) $(WEBBUILD)/native/vgafont_table.o

$(WEBBUILD)/native/%.o: src/%.cpp
	@mkdir -p $(dir $@)
	g++ -O2 -std=c++20 -Wall -Wextra -Werror -Isrc -MMD -c $< -o $@

$(WEBBUILD)/native/vgafont_table.o: $(WEBBUILD)/gen/vgafont_table.cpp
	@mkdir -p $(dir $@)
	g++ -O2 -std=c++20 -Wall -Wextra -Werror -Isrc -c $< -o $@

$(WEBBUILD)/firstframe: $(NATIVE_OBJECTS)
	g++ -pthread $^ -o $@

$(WEBBUILD)/gen/firstframe.js: $(WEBBUILD)/firstframe samples/DEMO.NFO
	$(WEBBUILD)/firstframe samples $@

$(WEBBUILD)/tpedit.js: $(OBJECTS) samples/DEMO.NFO
	$(EMXX) $(LINKFLAGS_WEB) $(OBJECTS) -o $@

# The page with the scripts and the program (base64) inline; no script may close its element
# early. After the screen's markup the first picture is drawn, then the program (gzip: every
# byte of the page before the first picture delays it) is given to the browser to compile while
# the rest of the page loads.
$(WEBBUILD)/index.html: src/hosts/web/page.html $(WEBBUILD)/tpedit.js $(WEBBUILD)/gen/firstframe.js src/hosts/web/first.js \
  src/hosts/web/program.js $(PAGE_SCRIPTS)
	! grep -qi '</script' $(WEBBUILD)/tpedit.js $(WEBBUILD)/gen/firstframe.js src/hosts/web/first.js src/hosts/web/program.js $(PAGE_SCRIPTS)
	sed '/@FIRST@/,$$d' src/hosts/web/page.html > $@.tmp
	{ echo '<script>'; cat $(WEBBUILD)/gen/firstframe.js src/hosts/web/first.js; echo '</script>'; \
	  printf '<script>\n'; cat src/hosts/web/program.js; printf 'const tpeditProgram = tpeditCompile("data:application/gzip;base64,'; \
	  gzip -9cn $(WEBBUILD)/tpedit.wasm | base64 -w0; printf '");\n</script>\n'; } >> $@.tmp
	sed '1,/@FIRST@/d; /@SCRIPTS@/,$$d' src/hosts/web/page.html >> $@.tmp
	{ echo '<script>'; cat $(WEBBUILD)/tpedit.js; echo '</script>'; \
	  printf "<script>\n(() => {\n'use strict';\n"; cat $(PAGE_SCRIPTS); printf '})();\n</script>\n'; } >> $@.tmp
	sed '1,/@SCRIPTS@/d' src/hosts/web/page.html >> $@.tmp
	mv $@.tmp $@
	@echo "index.html: $$(stat -c %s $@) bytes, $$(gzip -9c $@ | wc -c) gzipped"

-include $(OBJECTS:.o=.d) $(NATIVE_OBJECTS:.o=.d)

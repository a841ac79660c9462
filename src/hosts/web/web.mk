# The editor as a web page: build-web/index.html, one self-contained file that works from disk
# and from any static web server. Run from the repository's top: make -f src/hosts/web/web.mk
WEBBUILD ?= build-web
# Debian's emcc runs its JavaScript optimizer with node-acorn from here.
export NODE_PATH := /usr/share/nodejs
EMXX := em++
CORE_SOURCES := $(wildcard $(addsuffix /*.cpp,$(file <src/core/folders.txt)))
WEB_SOURCES := $(CORE_SOURCES) $(wildcard src/pc/*.cpp) src/hosts/pckeyboard.cpp src/hosts/picture.cpp src/hosts/timeofday.cpp \
  src/hosts/web/keycodes.cpp src/hosts/web/web_host.cpp
CXXFLAGS_WEB := -O2 -std=c++20 -fno-exceptions -fno-rtti -Wall -Wextra -Werror -Isrc
OBJECTS := $(patsubst src/%.cpp,$(WEBBUILD)/obj/%.o,$(WEB_SOURCES)) $(WEBBUILD)/obj/vgafont_table.o
# webSleep is the one import that suspends the editor; its stack is kept while it waits.
LINKFLAGS_WEB := -O2 -sASYNCIFY -sASYNCIFY_IMPORTS='["__asyncjs__webSleep"]' -sASYNCIFY_STACK_SIZE=65536 \
  -sMODULARIZE -sEXPORT_NAME=createTpedit -sENVIRONMENT=web -sINVOKE_RUN=0 -sSINGLE_FILE \
  -sEXPORTED_RUNTIME_METHODS='["FS","callMain"]' --embed-file samples/DEMO.NFO@/sample/DEMO.NFO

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

$(WEBBUILD)/tpedit.js: $(OBJECTS) samples/DEMO.NFO
	$(EMXX) $(LINKFLAGS_WEB) $(OBJECTS) -o $@

# The page with both scripts inline; neither may close the script element early.
$(WEBBUILD)/index.html: src/hosts/web/page.html $(WEBBUILD)/tpedit.js src/hosts/web/page.js
	! grep -qi '</script' $(WEBBUILD)/tpedit.js src/hosts/web/page.js
	sed '/@SCRIPTS@/,$$d' src/hosts/web/page.html > $@.tmp
	{ echo '<script>'; cat $(WEBBUILD)/tpedit.js; echo '</script>'; \
	  echo '<script>'; cat src/hosts/web/page.js; echo '</script>'; } >> $@.tmp
	sed '1,/@SCRIPTS@/d' src/hosts/web/page.html >> $@.tmp
	mv $@.tmp $@
	@echo "index.html: $$(stat -c %s $@) bytes, $$(gzip -9c $@ | wc -c) gzipped"

-include $(OBJECTS:.o=.d)

# The DOS program TPEDIT.COM from the editor core, and the key feeder its tests use.
# Run from the repository's top: make -f src/dos/dos.mk [DOSBUILD=build-dos]
DOSBUILD ?= build-dos
# The history's steps, each a page of 1224 bytes: as many as fit beside the program and its stack.
HISTORY_STEPS ?= 16
CORE_SOURCES := $(wildcard $(addsuffix /*.cpp,$(file <src/core/folders.txt)))
DOS_SOURCES := src/dos/pc_dos.cpp src/dos/main.cpp
CXX16 := g++ -m16 -march=i386 -mtune=i386
CXXFLAGS16 := -Os -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -fno-pie -fno-pic \
  -fno-stack-protector -fcf-protection=none -fno-asynchronous-unwind-tables -fno-unwind-tables \
  -fno-threadsafe-statics -ffunction-sections -fdata-sections -Wall -Wextra -Werror -Isrc \
  -DTPEDIT_HISTORY_STEPS=$(HISTORY_STEPS)
OBJECTS := $(patsubst src/%.cpp,$(DOSBUILD)/%.o,$(CORE_SOURCES) $(DOS_SOURCES)) \
  $(DOSBUILD)/dos/libc.o $(DOSBUILD)/dos/crt0.o

.PHONY: all
all: $(DOSBUILD)/TPEDIT.COM $(DOSBUILD)/KEYFEED.COM

$(DOSBUILD)/%.o: src/%.cpp
	@mkdir -p $(dir $@)
	$(CXX16) $(CXXFLAGS16) -MMD -c $< -o $@

$(DOSBUILD)/dos/libc.o: src/dos/libc.cpp
	@mkdir -p $(dir $@)
	$(CXX16) $(CXXFLAGS16) -fno-tree-loop-distribute-patterns -MMD -c $< -o $@

$(DOSBUILD)/dos/crt0.o: src/dos/crt0.S
	@mkdir -p $(dir $@)
	$(CXX16) -c $< -o $@

$(DOSBUILD)/tpedit.elf: $(OBJECTS) src/dos/com.ld
	$(CXX16) -nostdlib -static -no-pie -Wl,-T,src/dos/com.ld -Wl,--gc-sections \
	  -Wl,-Map,$(DOSBUILD)/tpedit.map -Wl,--build-id=none -Wl,--no-warn-rwx-segments \
	  $(OBJECTS) -o $@

$(DOSBUILD)/TPEDIT.COM: $(DOSBUILD)/tpedit.elf
	objcopy -O binary -j .text -j .rodata -j .init_array -j .data $< $@
	@echo "TPEDIT.COM: $$(stat -c %s $@) bytes"

$(DOSBUILD)/KEYFEED.COM: tests/dos/keyfeed.asm
	@mkdir -p $(dir $@)
	nasm -f bin -o $@ $<

-include $(OBJECTS:.o=.d)

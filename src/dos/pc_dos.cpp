// The machine services of pc.h on a real PC: BIOS, mouse driver, ports and DOS, called directly.
// Far memory goes through FS because gcc assumes ES == DS for its own string instructions.
#include "pc/pc.h"

namespace {

struct Regs {
    uint32_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

constexpr uint32_t CarryFlag = 0x0001, ZeroFlag = 0x0040;

// Calls interrupt N and gives the flags it returned with. Every general register is an operand,
// so nothing is assumed of the upper halves a 16-bit BIOS or driver may not keep; EBP is kept
// by hand because some BIOSes' scroll functions destroy it.
template <uint8_t N>
uint32_t interrupt(Regs& r) {
    uint32_t flags;
    asm volatile("pushl %%ebp\n\tint %[n]\n\tpopl %%ebp\n\tpushfl\n\tpopl %[flags]"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), [flags] "=m"(flags)
                 : [n] "i"(N)
                 : "cc", "memory");
    return flags;
}

// A DOS call: true when it failed.
bool dosCall(Regs& r) { return (interrupt<0x21>(r) & CarryFlag) != 0; }

uint16_t nearOffset(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uint32_t>(pointer));
}

uint8_t high(uint32_t word) { return static_cast<uint8_t>(word >> 8); }

}  // namespace

uint8_t farPeek8(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

uint16_t farPeek16(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

void farPoke8(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
                 : "memory");
}

void farPoke16(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "r"(value)
                 : "memory");
}

void biosSetCursor(uint8_t column, uint8_t row) {
    Regs r;
    r.ax = 0x0200;
    r.dx = static_cast<uint32_t>(row << 8 | column);
    interrupt<0x10>(r);
}

void biosGetCursor(uint8_t* column, uint8_t* row) {
    Regs r;
    r.ax = 0x0300;
    interrupt<0x10>(r);
    *column = static_cast<uint8_t>(r.dx);
    *row = high(r.dx);
}

void biosScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
    Regs r;
    r.ax = 0x0600u | lines;
    r.bx = static_cast<uint32_t>(attribute << 8);
    r.cx = static_cast<uint32_t>(top << 8 | left);
    r.dx = static_cast<uint32_t>(bottom << 8 | right);
    interrupt<0x10>(r);
}

uint16_t biosVideoMode() {
    Regs r;
    r.ax = 0x0F00;
    interrupt<0x10>(r);
    return static_cast<uint16_t>(r.ax);
}

bool biosKeyWaiting() {
    Regs r;
    r.ax = 0x0100;
    return (interrupt<0x16>(r) & ZeroFlag) == 0;
}

uint16_t biosReadKey() {
    Regs r;
    interrupt<0x16>(r);
    return static_cast<uint16_t>(r.ax);
}

namespace {

Regs mouseCall(uint16_t function) {
    Regs r;
    r.ax = function;
    interrupt<0x33>(r);
    return r;
}

}  // namespace

// A PC without a mouse driver may have nothing at all behind INT 33h, so the vector is looked
// at before anything calls through it.
uint16_t mouseReset() {
    if (farPeek16(0, 0x33 * 4) == 0 && farPeek16(0, 0x33 * 4 + 2) == 0) return 0;
    return static_cast<uint16_t>(mouseCall(0).ax);
}

void mouseShowPointer() { mouseCall(1); }
void mouseHidePointer() { mouseCall(2); }

uint16_t mouseGetState(int16_t* x, int16_t* y) {
    Regs r = mouseCall(3);
    *x = static_cast<int16_t>(r.cx);
    *y = static_cast<int16_t>(r.dx);
    return static_cast<uint16_t>(r.bx);
}

void mouseSetPosition(int16_t x, int16_t y) {
    Regs r;
    r.ax = 4;
    r.cx = static_cast<uint16_t>(x);
    r.dx = static_cast<uint16_t>(y);
    interrupt<0x33>(r);
}

void mouseReadMotion(int16_t* dx, int16_t* dy) {
    Regs r = mouseCall(0x0B);
    *dx = static_cast<int16_t>(r.cx);
    *dy = static_cast<int16_t>(r.dx);
}

void portOut(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

uint8_t portIn(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

uint8_t rtcSeconds() {
    Regs r;
    r.ax = 0x0200;
    interrupt<0x1A>(r);
    return high(r.dx);
}

namespace {

void teletype(uint8_t ch) {
    Regs echo;
    echo.ax = static_cast<uint16_t>(0x0E00 | ch);
    echo.bx = 0;
    interrupt<0x10>(echo);
}

}  // namespace

// Read and echo as INT 21h 01h does on MS-DOS: the key through 08h (which still hears Ctrl+C),
// the echo through the BIOS teletype. DOSBox's own 01h and 02h echo a line end as CR and LF.
// DOS's character output expands a Tab to blanks up to the next multiple of 8 columns; the BIOS
// teletype would show glyph 9, so the expansion is done here, from the cursor's column.
uint8_t dosReadCharEcho() {
    Regs r;
    r.ax = 0x0800;
    interrupt<0x21>(r);
    uint8_t ch = static_cast<uint8_t>(r.ax);
    if (ch != '\t') {
        teletype(ch);
        return ch;
    }
    uint8_t column, row;
    do {
        teletype(' ');
        biosGetCursor(&column, &row);
    } while (column % 8 != 0);
    return ch;
}

int16_t dosOpen(const char* name, DosOpenMode mode) {
    Regs r;
    r.ax = 0x3D00u | mode;
    r.dx = nearOffset(name);
    if (dosCall(r)) return -1;
    return static_cast<int16_t>(r.ax);
}

int16_t dosRead(int16_t handle, void* buffer, uint16_t count) {
    Regs r;
    r.ax = 0x3F00;
    r.bx = static_cast<uint16_t>(handle);
    r.cx = count;
    r.dx = nearOffset(buffer);
    if (dosCall(r)) return -1;
    return static_cast<int16_t>(r.ax);
}

// DOS treats a write of 0 bytes as "cut the file here", which pc.h never means.
int16_t dosWrite(int16_t handle, const void* buffer, uint16_t count) {
    if (count == 0) return 0;
    Regs r;
    r.ax = 0x4000;
    r.bx = static_cast<uint16_t>(handle);
    r.cx = count;
    r.dx = nearOffset(buffer);
    if (dosCall(r)) return -1;
    return static_cast<int16_t>(r.ax);
}

int32_t dosSeek(int16_t handle, int32_t offset, DosSeekFrom from) {
    Regs r;
    r.ax = 0x4200u | from;
    r.bx = static_cast<uint16_t>(handle);
    r.cx = static_cast<uint32_t>(offset) >> 16;
    r.dx = static_cast<uint32_t>(offset) & 0xFFFF;
    if (dosCall(r)) return -1;
    return static_cast<int32_t>((r.dx & 0xFFFF) << 16 | (r.ax & 0xFFFF));
}

bool dosCommit(int16_t handle) {
    Regs r;
    r.ax = 0x6800;
    r.bx = static_cast<uint16_t>(handle);
    return !dosCall(r);
}

bool dosClose(int16_t handle) {
    Regs r;
    r.ax = 0x3E00;
    r.bx = static_cast<uint16_t>(handle);
    return !dosCall(r);
}

// DOS has no file identities, no other editors to see and no name a kept page could take
// beside NAME.NFO: the program is alone with its files, and saves as it always did.
DosFileId dosFileId(int16_t) { return {0, 0, 0}; }
bool dosMarkEdited(int16_t) { return false; }
bool dosKeepBeside(const char*, const void*, uint16_t, char*, uint16_t) { return false; }
void dosKeptPagesNotice(const char*, char* notice, uint16_t) { notice[0] = '\0'; }

bool pcKeyBeganPaste() { return false; }
bool pcKeyInPaste() { return false; }
void pcCopyGlyphs(const uint8_t*, uint8_t, uint8_t) {}

// Nothing here has to present a frame or sleep: the real screen and clock run by themselves.
// DOS's idle call lets resident programs run while the program has nothing to do, as DOS itself
// does while it waits for console input.
void pcIdle() {
    Regs r;
    interrupt<0x28>(r);
}

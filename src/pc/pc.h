// The machine services the editor core calls: BIOS, mouse driver, ports, clock, DOS console
// and files. The emulated PC implements them on Linux; the DOS build calls the real ones.
#pragma once
#include <stdint.h>

// Far memory (segment:offset), as the core reaches video memory and the BIOS data area.
uint8_t farPeek8(uint16_t segment, uint16_t offset);
uint16_t farPeek16(uint16_t segment, uint16_t offset);
void farPoke8(uint16_t segment, uint16_t offset, uint8_t value);
void farPoke16(uint16_t segment, uint16_t offset, uint16_t value);

// INT 10h, page 0.
void biosSetCursor(uint8_t column, uint8_t row);    // 02h
void biosGetCursor(uint8_t* column, uint8_t* row);  // 03h
void biosScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right);  // 06h
uint16_t biosVideoMode();          // 0Fh: columns << 8 | mode

// The BIOS data area: the bytes the core reads there.
constexpr uint16_t BiosDataSegment = 0x0040;
enum BiosDataOffset : uint16_t {
    BiosShiftFlags = 0x17,   // the keyboard flag byte (ShiftFlag)
    BiosTextColumns = 0x4A,  // a word: the text mode's columns
    BiosTickCount = 0x6C,    // a double word: timer ticks since midnight, 18.2065 a second
    BiosLastRow = 0x84,      // the text mode's rows, less one
};

// The keyboard flag byte.
enum ShiftFlag : uint8_t {
    FlagRightShift = 0x01,
    FlagLeftShift = 0x02,
    FlagCtrl = 0x04,
    FlagAlt = 0x08,
    FlagScrollLock = 0x10,
    FlagNumLock = 0x20,
    FlagCapsLock = 0x40,
    FlagInsert = 0x80,
};

// INT 16h.
bool biosKeyWaiting();   // 01h
uint16_t biosReadKey();  // 00h

// Whether the key read last began a paste from the host (a terminal's bracketed paste), which
// is one user action. A real PC has no such thing.
bool pcKeyBeganPaste();
// Whether it came from such a paste, its first key or a later one: the whole paste is one step
// of the history.
bool pcKeyInPaste();
// The block copied by Ctrl+C, `columns` x `rows` glyphs row after row, for the host's system
// clipboard. A real PC has none.
void pcCopyGlyphs(const uint8_t* glyphs, uint8_t columns, uint8_t rows);

// INT 33h.
uint16_t mouseReset();                           // 0: status, 0 = no driver
void mouseShowPointer();                         // 1
void mouseHidePointer();                         // 2
uint16_t mouseGetState(int16_t* x, int16_t* y);  // 3: button bits
void mouseSetPosition(int16_t x, int16_t y);     // 4
void mouseReadMotion(int16_t* dx, int16_t* dy);  // 0Bh: mickeys, cleared

// I/O ports (timer channel 2 and the speaker gate).
void portOut(uint16_t port, uint8_t value);
uint8_t portIn(uint16_t port);

// INT 1Ah 02h: the real-time clock's seconds in BCD.
uint8_t rtcSeconds();

// DOS console input with echo (INT 21h 01h): an extended key gives 0, then its scan code.
uint8_t dosReadCharEcho();

// DOS files: an existing regular file opened binary, never created or truncated.
enum DosOpenMode : uint8_t { DosRead = 0, DosWrite = 1, DosReadWrite = 2 };
enum DosSeekFrom : uint8_t { DosSeekSet = 0 };
int16_t dosOpen(const char* name, DosOpenMode mode);                   // handle, or -1
int16_t dosRead(int16_t handle, void* buffer, uint16_t count);         // bytes read, or -1
int16_t dosWrite(int16_t handle, const void* buffer, uint16_t count);  // bytes written, or -1
int32_t dosSeek(int16_t handle, int32_t offset, DosSeekFrom from);     // new position, or -1
bool dosCommit(int16_t handle);                                        // flush to the disk
bool dosClose(int16_t handle);

// Where other programs share the files, the editor must know the file it loaded from any other
// that takes its name, see another editor on it, and keep a page it cannot save. DOS runs one
// program alone with its files: there these answer as if nothing else ever touched them.

// What tells one file from another while the program runs: device and inode. On DOS, which has
// neither, every file's is the same.
struct DosFileId {
    uint32_t device, inodeLow, inodeHigh;
};
DosFileId dosFileId(int16_t handle);
// The file behind `handle` is the one edited from now on: an advisory lock other editors see,
// held until the next call or the machine's end. True when another editor holds one on it.
bool dosMarkEdited(int16_t handle);
// `count` bytes in a new file beside the title file `name` (its name and ".save", then ".save.1"
// and on), never over another file; the new file's own name goes into `kept`. False when none
// could be made.
bool dosKeepBeside(const char* name, const void* bytes, uint16_t count, char* kept, uint16_t size);
// What the user should know of pages that earlier sessions kept beside the title file `name`,
// with the shell command that puts the newest back: lines ended by '\n', empty when none.
void dosKeptPagesNotice(const char* name, char* notice, uint16_t size);

// A busy-wait loop found nothing new this pass. The emulated PC presents the screen and lets
// the host sleep until something the program polls can change; on a real PC it returns at once.
void pcIdle();

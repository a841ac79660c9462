// Fuzzed editing: the input becomes a stream of user actions played into the editor on real
// title files, and after every action the layout, the cursors and the files are checked.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "help/help.h"
#include "hosts/scripted/scripted_host.h"
#include "input/input.h"
#include "pc/dosfiles.h"
#include "titlefile/titlefile.h"

namespace {

using fuzzing::Bytes;
using fuzzing::fail;

// Every code the editor names, and the answers and letters that matter to its dialogs.
const KeyCode namedKeys[] = {
    KeyEsc,        KeyBackspace,   KeyCtrlP,        KeyEnter,    KeyCtrlX,    KeyCtrlC,     KeyCtrlB,
    KeySpace,      KeyF3,          KeyF4,           KeyF5,       KeyF6,       KeyF7,        KeyF8,
    KeyHome,       KeyPadHome,     KeyUp,           KeyPadUp,    KeyPgUp,     KeyGreyMinus, KeyLeft,
    KeyPadLeft,    KeyRight,       KeyPadRight,     KeyGreyPlus, KeyEnd,      KeyPadEnd,    KeyDown,
    KeyPadDown,    KeyPgDn,        KeyIns,          KeyDel,      KeyCtrlLeft, KeyCtrlRight, KeyLeftPress,
    KeyRightPress, KeyLeftRelease, KeyRightRelease, 0x1559,      0x1579,      0x314E,       0x316E,
    0x1E61,        0x2C5A,         0x0231,          0x1C0A,      0x0F09,      0x3B00,       KeyF9,
    KeyShiftF9,
};

// Names typed at the name prompt, ending with Enter: loadable pages, and each way a load fails.
const char* const typedNames[] = {"title\r", "OTHER\r", "short\r", "folder\r", "missing\r", "\r", "link\r"};

struct ScratchFile {
    const char* name;
    Bytes bytes;
};

// The bytes follow from seed and length alone, so the same call rebuilds the same file. The
// pattern i * 31 repeats after 256 bytes, and i >> 7 shifts it so that later stretches differ.
Bytes pageBytes(uint8_t seed, size_t length) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 7));
    // Puts zero characters into the page. Clearing the low bit of the offset hits the character
    // half of a cell and leaves its attribute: i = 37 clears byte 36. Bytes past the page keep
    // their pattern.
    for (size_t i = 0; i < std::min<size_t>(length, PageImageSize); i += 37) bytes[i & ~size_t{1}] = 0;
    return bytes;
}

// Set once in LLVMFuzzerInitialize and shared by every run, as is initialTree, the state an input
// must start from.
std::string folder;
fuzzing::Tree initialTree;
bool tracing = false;  // TPEDIT_FUZZ_TRACE set: print each action, to read a finding

// Writes the set-up files over whatever is there but removes nothing, so the caller empties the
// folder first when strays or replaced entries may be left. The lengths matter: TITLE.NFO has 300
// bytes after its page that a save must keep, other.nfo is exactly a page, and SHORT.NFO is one
// byte too short.
void resetFolder() {
    static const ScratchFile files[] = {
        {"TITLE.NFO", pageBytes(1, PageImageSize + 300)},
        {"other.nfo", pageBytes(2, PageImageSize)},
        {"SHORT.NFO", pageBytes(3, PageImageSize - 1)},
    };
    for (const ScratchFile& file : files) fuzzing::writeBytes(folder + "/" + file.name, file.bytes);
    std::filesystem::create_directories(folder + "/FOLDER.NFO");
    std::error_code ignored;
    // The target is relative to the link's own folder, so LINK.NFO leads to whatever TITLE.NFO is
    // at the time, and dangles while that is deleted.
    std::filesystem::create_symlink("TITLE.NFO", folder + "/LINK.NFO", ignored);
}

// Another program changes TITLE.NFO while the editor has it loaded: deletes it, puts a shorter
// file or a folder in its place, or puts the first one back.
void changeTitleFile(uint8_t how) {
    std::string path = folder + "/TITLE.NFO";
    std::error_code ignored;
    // TITLE.NFO may be a folder left by an earlier change, so it is cleared whatever it is before
    // something new takes the name.
    std::filesystem::remove_all(path, ignored);
    switch (how % 4) {
        case 0: break;
        case 1: fuzzing::writeBytes(path, pageBytes(4, PageImageSize - 24)); break;
        case 2: std::filesystem::create_directory(path, ignored); break;
        // Same seed and length as in resetFolder, so the bytes equal those of the initial file.
        default: fuzzing::writeBytes(path, pageBytes(1, PageImageSize + 300)); break;
    }
}

// The path the editor writes when it saves under `name`: ".NFO" added unless present in any case.
std::string savedPath(const char* name) {
    std::string dosName(name), upper(name);
    for (char& ch : upper) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    // The extension counts anywhere in the name, not just at its end: "a.nfo.old" stays as it is,
    // while "title" becomes "title.NFO".
    if (upper.find(".NFO") == std::string::npos) dosName += ".NFO";
    std::string path = pc::resolveDosName(dosName.c_str(), folder);
    std::error_code ignored;
    // The result is compared with the names in a snapshot, so it must be relative to the folder.
    // Making it canonical follows links: a save under LINK.NFO is expected in TITLE.NFO. An
    // unresolved name gives an empty path, which matches no entry.
    return path.empty()
               ? path
               : std::filesystem::relative(std::filesystem::canonical(path, ignored), folder, ignored)
                     .string();
}

// Whether a name is NAME.save or NAME.save.N beside one of the title files set up, or beside the
// link to one, when the editor opened it by the link's name.
bool keptBesideTitleFile(const std::string& name) {
    for (const char* title : {"TITLE.NFO", "other.nfo", "SHORT.NFO", "LINK.NFO"}) {
        std::string prefix = std::string(title) + ".save";
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // What follows ".save" must be nothing, or a dot and at least one digit: "TITLE.NFO.save"
        // and "TITLE.NFO.save.12" pass, "TITLE.NFO.save." and "TITLE.NFO.save.1a" do not.
        std::string number = name.substr(prefix.size());
        if (number.empty() || (number.size() > 1 && number[0] == '.' &&
                               number.find_first_not_of("0123456789", 1) == std::string::npos))
            return true;
    }
    return false;
}

// One run of the editor over part of the input. At each idle, check judges what the previous
// action did, using the facts noted at the idle before, and then queueAction feeds the next one.
// The input bytes are borrowed and must outlive the session.
class Session {
public:
    Session(const uint8_t* data, size_t size, size_t at) : data_(data), size_(size), at_(at) {}

    // Plays actions until the input runs out or the editor ends; returns where it stopped.
    size_t play();

private:
    // Past the end it yields zeros, so an action cut off by the end of the input is still well
    // formed.
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    bool queueAction();  // false when the action gave the editor nothing to wait for
    void check();
    void checkLayout();
    void checkFiles();
    std::string where() const;
    // Cells lie row by row, with the character in the low byte and the attribute in the high byte.
    // All three readers use frame_, so they show the screen as of the last check.
    uint16_t cell(int column, int row) const { return frame_.cells[row * pc::ScreenColumns + column]; }
    uint8_t glyph(int column, int row) const { return static_cast<uint8_t>(cell(column, row)); }
    uint8_t attribute(int column, int row) const { return static_cast<uint8_t>(cell(column, row) >> 8); }

    const uint8_t* data_;
    size_t size_;
    size_t at_;
    std::unique_ptr<scripted::ScriptedHost> host_;
    uint64_t actions_ = 0;
    std::string lastAction_;
    bool faulted_ = false;  // a DOS fault was asked for in this run
    // Set once TITLE.NFO has been changed from outside, and kept for the rest of the run. From
    // then on a save may fail, or put its page in a new file, without that being a finding.
    bool disturbed_ = false;
    int buffered_ = 0;          // keys in the BIOS buffer at the last idle: typed ahead
    bool burstYes_ = false;     // a Y or y is among them, or was handled with them    // the title file was
                                // changed behind the editor
    bool atQuestion_ = false;   // the save question was showing at the last idle
    bool answeredYes_ = false;  // the action since then typed Y or y
    // This count, the name and the image are noted while the question waits, because by the next
    // check the answer has been handled and the editor's own values may have moved on.
    uint16_t modifiedAtQuestion_ = 0;
    std::string nameAtQuestion_;
    Bytes imageAtQuestion_;
    // The folder as of the last check, or of the last change made from outside. checkFiles
    // compares against it and then replaces it.
    fuzzing::Tree files_;
    pc::Frame frame_{};  // the screen at this idle, read once
};

// Reads the host's screen, so it can be called only while host_ exists.
std::string Session::where() const {
    return "after action " + std::to_string(actions_) + " (" + lastAction_ + ")\n" + host_->dump();
}

// Takes two bytes for each action, and a third for those that need one. The low four bits of the
// first choose the kind, so named keys get four of the sixteen values. Before returning it records
// whether a yes was typed and a description for reports.
bool Session::queueAction() {
    scripted::ScriptedHost& h = *host_;
    uint8_t op = next();
    uint8_t a = next();
    char text[64];
    answeredYes_ = false;
    bool queued = true;
    switch (op % 16) {
        case 0:
        case 1:
        case 2:
        case 3: {
            KeyCode code = namedKeys[a % (sizeof namedKeys / sizeof namedKeys[0])];
            h.key(code);
            // The low byte of a key code is its character: 0x1559 and 0x1579 from the table end in
            // 0x59 'Y' and 0x79 'y'. A yes missed here would make the save that follows look like
            // a change without a save.
            answeredYes_ = (code & 0xFF) == 'Y' || (code & 0xFF) == 'y';
            snprintf(text, sizeof text, "key %04X", code);
            break;
        }
        case 4: {
            // Any code at all, including ones the editor has no name for: a = 0x15 followed by
            // 0x59 gives 0x1559.
            KeyCode code = static_cast<KeyCode>(a << 8 | next());
            h.key(code);
            answeredYes_ = (code & 0xFF) == 'Y' || (code & 0xFF) == 'y';
            snprintf(text, sizeof text, "key %04X", code);
            break;
        }
        case 5: {
            char ch = static_cast<char>(a & 0x7F);
            h.text(std::string(1, ch));
            answeredYes_ = ch == 'Y' || ch == 'y';
            snprintf(text, sizeof text, "text %02X", a & 0x7F);
            break;
        }
        case 6: {
            // Bit 0 picks the side and bit 1 the direction, so a = 3 presses the right shift.
            // Releases come without a matching press too.
            scripted::Side side = a & 1 ? scripted::Side::Right : scripted::Side::Left;
            if (a & 2)
                h.shiftDown(side);
            else
                h.shiftUp(side);
            snprintf(text, sizeof text, "%s shift %s", a & 1 ? "right" : "left", a & 2 ? "down" : "up");
            break;
        }
        case 7:
        case 8: {
            int column = a % 80, row = next() % 25;
            h.moveTo(column, row);
            snprintf(text, sizeof text, "move to (%d, %d)", column, row);
            break;
        }
        case 9: {
            // Both bytes are taken as signed, so a move spans -128 to 127 each way: 0xFF is one
            // step back.
            int dx = static_cast<int8_t>(a), dy = static_cast<int8_t>(next());
            h.moveBy(dx, dy);
            snprintf(text, sizeof text, "move by (%d, %d)", dx, dy);
            break;
        }
        case 10: {
            // Bit 1 overrides bit 0 to give the middle button, and bit 2 presses instead of
            // releasing: a = 5 presses the right button, a = 6 the middle one.
            uint8_t button = a & 1 ? pc::ButtonRight : pc::ButtonLeft;
            if (a & 2) button = pc::ButtonMiddle;
            if (a & 4)
                h.press(button);
            else
                h.release(button);
            snprintf(text, sizeof text, "%s button %d", a & 4 ? "press" : "release", button);
            break;
        }
        case 11: {
            // Steps of 20 ms, up to 5.1 s for a = 255. A wait of zero gives the editor nothing, so
            // play goes on to the next action.
            uint64_t micros = static_cast<uint64_t>(a) * 20000;
            h.pass(micros);
            queued = micros != 0;
            snprintf(text, sizeof text, "pass %llu us", static_cast<unsigned long long>(micros));
            break;
        }
        case 12: {
            // None of these names contains a Y, which is why answeredYes_ can stay false here. A
            // new name with one would have to set it.
            const char* name = typedNames[a % (sizeof typedNames / sizeof typedNames[0])];
            h.text(name);
            snprintf(text, sizeof text, "type name %.*s", static_cast<int>(strlen(name) - 1), name);
            break;
        }
        case 13: {
            uint8_t mask = next();
            h.setFlags(mask, a);
            snprintf(text, sizeof text, "flags %02X := %02X", mask, a);
            break;
        }
        case 14: {
            // One byte is split into three choices. For a = 75: call 75 % 6 = 3, skip (75 >> 3) %
            // 3 = 0, and shortfall index (75 >> 5) % 4 = 2, which is 600.
            static const uint16_t shortfalls[] = {0, 1, 600, PageImageSize};
            pc::DosFault fault{static_cast<pc::DosCall>(a % 6), (a >> 3) % 3, shortfalls[(a >> 5) % 4]};
            host_->machine().dosFiles().injectFault(fault);
            // Set when the fault is asked for, whether or not it has struck yet, so checkFiles
            // stops insisting that saves work for the rest of the run.
            faulted_ = true;
            snprintf(text, sizeof text, "fault call %d skip %d short %d", a % 6, fault.skip, fault.shortBy);
            break;
        }
        default: {
            if (a == 0) {
                changeTitleFile(next());
                // The new state becomes the baseline at once; otherwise the next check would blame
                // the editor for this change.
                files_ = fuzzing::snapshot(folder);
                disturbed_ = true;
                snprintf(text, sizeof text, "title file changed behind the editor");
                queued = false;
                break;
            }
            KeyCode code = static_cast<KeyCode>(a);  // a typed byte without a scan code
            h.key(code);
            answeredYes_ = a == 'Y' || a == 'y';
            snprintf(text, sizeof text, "key %04X", code);
            break;
        }
    }
    // With keys still waiting, this yes may be handled together with them, and no idle need show
    // the question in between. checkFiles then falls back on its looser rule.
    if (answeredYes_ && buffered_ > 0) burstYes_ = true;
    lastAction_ = text;
    ++actions_;
    if (tracing) fprintf(stderr, "action %llu: %s\n", static_cast<unsigned long long>(actions_), text);
    return queued;
}

// Compares the editor's state with the screen cell by cell. The ranges come first because the
// later tests use the cursors as screen positions. It reads frame_, so check must have refreshed
// that, and it holds only while nothing covers the layout.
void Session::checkLayout() {
    auto expect = [&](bool ok, const char* what) {
        if (!ok) fail(std::string(what) + " " + where());
    };
    expect(state.editCol >= EditArea.left && state.editCol <= EditArea.right &&
               state.editRow >= EditArea.top && state.editRow <= EditArea.bottom,
           "edit cursor outside the edit area");
    expect(state.charCol >= 1 && state.charCol <= 16 && state.charRow >= 3 && state.charRow <= 18,
           "character palette cursor outside its grid");
    expect(state.attrCol >= 22 && state.attrCol <= 37 && state.attrRow >= 3 && state.attrRow <= 10,
           "attribute palette cursor outside its grid");
    // Four zeros stand for no block. Any other rectangle must be ordered and lie inside the edit
    // area, edges included.
    bool noBlock =
        state.blockLeft == 0 && state.blockTop == 0 && state.blockRight == 0 && state.blockBottom == 0;
    expect(noBlock || (EditArea.left <= state.blockLeft && state.blockLeft <= state.blockRight &&
                       state.blockRight <= EditArea.right && EditArea.top <= state.blockTop &&
                       state.blockTop <= state.blockBottom && state.blockBottom <= EditArea.bottom),
           "block rectangle out of order or outside the edit area");
    expect(memchr(state.fileName, 0, sizeof state.fileName) != nullptr, "file name without its terminator");

    int highlighted = 0;
    for (int row = 3; row <= 18; ++row) {
        for (int column = 1; column <= 16; ++column) {
            // The 16 by 16 grid shows each glyph code at its own place: row 7, column 2 holds 4 *
            // 16 + 1 = 65.
            expect(glyph(column, row) == (row - 3) * 16 + column - 1, "character palette glyph changed");
            uint8_t shown = attribute(column, row);
            bool cursor = column == state.charCol && row == state.charRow;
            expect(shown == (cursor ? 0xF0 : 0x02), "character palette highlight not on its cursor alone");
            highlighted += shown == 0xF0;
        }
    }
    expect(highlighted == 1, "not exactly one highlighted glyph");
    expect(static_cast<uint8_t>(state.selectedCell) == glyph(state.charCol, state.charRow),
           "selected glyph differs from the highlighted one");
    for (int row = 3; row <= 10; ++row) {
        for (int column = 22; column <= 37; ++column) {
            bool cursor = column == state.attrCol && row == state.attrRow;
            expect(glyph(column, row) == (cursor ? 8 : 7),
                   "attribute palette marker not on its cursor alone");
            // Eight rows of sixteen show attributes 0 to 127 in order, so row 4, column 24 has 16
            // + 2 = 18. The same formula gives currentAttr from the cursor below.
            expect(attribute(column, row) == (row - 3) * 16 + column - 22,
                   "attribute palette colour changed");
        }
    }
    expect(state.currentAttr == (state.attrRow - 3) * 16 + state.attrCol - 22,
           "current attribute differs from the marked one");

    // Corners are inclusive. The pane is the one whose focus changes the frame's attribute from 2
    // to 7; -1 marks the legend, which belongs to no pane.
    struct Frame {
        int left, top, right, bottom;
        int pane;
    };
    static const Frame frames[] = {{0, 2, 17, 19, PaneCharacters},
                                   {21, 2, 38, 11, PaneAttributes},
                                   {21, 12, 38, 19, -1},
                                   {42, 2, 77, 21, PaneEdit}};
    for (const Frame& f : frames) {
        uint8_t frameAttr = f.pane == focusPane ? 7 : 2;
        auto edge = [&](int column, int row, uint8_t glyph) {
            expect(cell(column, row) == (frameAttr << 8 | glyph),
                   "a frame was damaged or shows the wrong focus");
        };
        edge(f.left, f.top, 0xDA);
        edge(f.right, f.top, 0xBF);
        edge(f.left, f.bottom, 0xC0);
        edge(f.right, f.bottom, 0xD9);
        // The corners were checked above, so both loops run strictly between them.
        for (int column = f.left + 1; column < f.right; ++column) {
            edge(column, f.top, 0xC4);
            edge(column, f.bottom, 0xC4);
        }
        for (int row = f.top + 1; row < f.bottom; ++row) {
            edge(f.left, row, 0xB3);
            edge(f.right, row, 0xB3);
        }
    }
    static const char* const legend[] = {"F3: Undo Block", "F4: Flash     ", "F5: Single box",
                                         "F6: Double box", "F7: File      ", "F8: Save      "};
    for (int i = 0; i < 6; ++i) {
        for (int column = 22; column <= 37; ++column) {
            // Text fills columns 23 to 36, with a blank in attribute 7 on either side. Each legend
            // string must therefore be 14 characters long, as the index runs from 0 to 13.
            uint8_t glyph = column >= 23 && column <= 36 ? static_cast<uint8_t>(legend[i][column - 23]) : ' ';
            uint16_t want = static_cast<uint16_t>((column >= 23 && column <= 36 ? 0x02 : 0x07) << 8 | glyph);
            expect(cell(column, 13 + i) == want, "the legend was damaged");
        }
    }
    // With a mouse present the title starts with an extra glyph and a space, which moves the rest
    // two columns right.
    std::string title =
        state.mousePresent ? "\xFE Pelko Title Page Editor  v2.0" : "Pelko Title Page Editor  v2.0";
    for (int column = 0; column < 80; ++column) {
        bool inTitle = column < static_cast<int>(title.size());
        // The cast to uint8_t matters for 0xFE: as a signed char it would be extended and
        // overwrite the attribute byte.
        uint16_t want =
            inTitle ? static_cast<uint16_t>(0x0200 | static_cast<uint8_t>(title[column])) : 0x0720;
        expect(cell(column, 0) == want, "the title row was damaged");
        expect(cell(column, 1) == 0x07C4 && cell(column, 23) == 0x07C4, "a rule was damaged");
        expect(cell(column, 22) == 0x0720, "the blank row 22 was written");
    }
    for (int row = 2; row <= 21; ++row) {
        // These are the columns between the frames and to the right of the last one. Row 24 is
        // left out of the layout checks because prompts are written there.
        for (int column : {18, 19, 20, 39, 40, 41, 78, 79}) {
            expect(cell(column, row) == 0x0720, "a blank gap of the layout was written");
        }
    }
}

// Decides which changes since the last snapshot the last action can explain. It relies on the
// question, answer and image noted earlier, so it must run before check renews them.
void Session::checkFiles() {
    fuzzing::Tree now = fuzzing::snapshot(folder);
    bool mayHaveSaved = atQuestion_ && answeredYes_;
    // Stays empty when no save is possible. No entry has an empty name, so every file then falls
    // under the rule for untouched files.
    std::string target = mayHaveSaved ? savedPath(nameAtQuestion_.c_str()) : std::string();
    // Without a fault or a file changed behind its back, every save must work.
    bool mustSave = mayHaveSaved && !faulted_ && !disturbed_;
    // The count of changes fell to zero across the answer, so the editor claims the save worked.
    // The page must then be on disk, even in a run with faults.
    bool reportedGood = mayHaveSaved && modifiedAtQuestion_ != 0 && state.modifiedCount == 0;
    bool saved = false;
    for (auto& [name, before] : files_) {
        auto found = now.find(name);
        if (found == now.end()) fail(name + " is gone " + where());
        const Bytes& after = found->second;
        if (name != target && burstYes_) {
            // Keys typed ahead are handled in one go, so a save in them is never seen asking:
            // only the page may have changed, in whichever file was open.
            bool tailKept =
                after.size() == before.size() &&
                (after.size() < PageImageSize ||
                 std::equal(after.begin() + PageImageSize, after.end(), before.begin() + PageImageSize));
            if (!tailKept) fail(name + " changed past its page in keys typed ahead " + where());
            continue;
        }
        if (name != target) {
            if (after != before) fail(name + " changed without a save " + where());
            continue;
        }
        // A save overwrites the page in place, so the length stays the same even when the write
        // fails part way.
        if (after.size() != before.size()) fail(name + " changed its length in a save " + where());
        for (size_t i = 0; i < after.size(); ++i) {
            // Each changed byte must be the page's own byte at that offset. A write cut short
            // passes, as its remaining bytes are the old ones; anything changed past the page does
            // not.
            bool written = i < PageImageSize && after[i] == imageAtQuestion_[i];
            if (after[i] != before[i] && !written)
                fail(name + " got a byte that is not the page's " + where());
        }
        // Unlike the loop above, this asks for the whole page. It stays false for a file shorter
        // than a page, or when the target is not among the known files.
        saved = after.size() >= PageImageSize &&
                std::equal(imageAtQuestion_.begin(), imageAtQuestion_.end(), after.begin());
    }
    if ((mustSave || reportedGood) && !saved)
        fail("a save reported good or due did not write the page " + where());
    if (mustSave && state.modifiedCount != 0) fail("a good save left the page modified " + where());
    // The one file a save may make: when the page on disk is not the one the editor loaded (a
    // change behind its back, or a read cut short), its page goes beside the title file.
    for (const auto& [name, bytes] : now) {
        if (files_.count(name)) continue;
        // If the question was seen, the new file must hold the very page shown then. For keys
        // typed ahead there is no such image, so only its size and name can be checked.
        bool keptPage = (disturbed_ || faulted_) && (mayHaveSaved || burstYes_) &&
                        bytes.size() == PageImageSize && (!mayHaveSaved || bytes == imageAtQuestion_) &&
                        keptBesideTitleFile(name);
        if (!keptPage) fail("a file was created " + where() + fuzzing::compareTrees(files_, now));
    }
    files_ = std::move(now);
}

// Runs at each idle, in a fixed order: read the screen, judge the files by what the previous idle
// noted, judge the layout, and only then note the facts for the next round.
void Session::check() {
    frame_ = host_->machine().frame();
    checkFiles();
    scripted::ScriptedHost& h = *host_;
    // The help screen and a notice cover the layout until a key (or a click) puts it back.
    bool helpShown = h.rowText(0, 0, sizeof helpTitle - 1) == helpTitle;
    bool noticeShown = glyph(0, NoticeTop) == 0xC9 && attribute(0, NoticeTop) == NoticeAttribute;
    if (!helpShown && !noticeShown) checkLayout();
    buffered_ = h.machine().keysBuffered();
    // The flag lasts while keys stay buffered. Once the buffer is empty it is dropped, after
    // checkFiles above has used it for the keys just handled.
    burstYes_ = buffered_ > 0 && (burstYes_ || answeredYes_);
    // The prompt is 20 characters long, so a cursor at column 20 shows it is waiting for an answer
    // and is not just text left on the row.
    atQuestion_ =
        h.rowText(24, 0, 20) == "save changes? <Y/N>:" && h.cursorColumn() == 20 && h.cursorRow() == 24;
    if (atQuestion_) {
        modifiedAtQuestion_ = state.modifiedCount;
        nameAtQuestion_ = state.fileName;
        imageAtQuestion_.resize(PageImageSize);
        for (int i = 0; i < PageImageSize; i += 2) {
            // Takes the page from the screen, so a save is held to what the user saw. Bytes 0 and
            // 1 are the character and attribute of the top left cell, and byte 2 * PageColumns
            // starts the second row.
            uint16_t shown =
                cell(EditArea.left + (i / 2) % PageColumns, EditArea.top + (i / 2) / PageColumns);
            imageAtQuestion_[i] = static_cast<uint8_t>(shown);
            imageAtQuestion_[i + 1] = static_cast<uint8_t>(shown >> 8);
        }
    }
}

size_t Session::play() {
    // Bit 0 takes the mouse away, bit 1 picks monochrome, bits 2 to 7 give the start second, and
    // bit 7 also starts without a name. For 0x85: no mouse, colour, second 33, no name. Taking
    // this byte also ensures that each session moves through the input.
    uint8_t setup = next();
    scripted::Options options;
    options.mouse = (setup & 1) == 0;
    options.monochrome = (setup & 2) != 0;
    options.startSecond = static_cast<uint8_t>((setup >> 2) % 60);
    options.directory = folder;
    host_ = std::make_unique<scripted::ScriptedHost>(options);
    files_ = fuzzing::snapshot(folder);
    host_->onIdle([this] {
        check();
        // Actions that give the editor nothing to wait for are followed at once by another, until
        // one does or the input ends.
        while (at_ < size_ && !queueAction()) {
        }
    });
    host_->start((setup & 0x80) ? std::vector<std::string>{} : std::vector<std::string>{"title"});
    host_->run();
    if (host_->ended()) {
        // The action that ended the editor may also have saved, and no idle came after it to check
        // that.
        checkFiles();
        if (!host_->brokeOut()) {
            for (int row = 0; row < 25; ++row) {
                for (int column = 0; column < 80; ++column) {
                    if (host_->cell(column, row) != 0x0720) fail("the screen was not left blank " + where());
                }
            }
        }
    }
    host_.reset();
    fuzzing::countActions(actions_);
    return at_;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The folder must exist before it is filled, and be filled before the snapshot that later
    // inputs are compared with.
    tracing = getenv("TPEDIT_FUZZ_TRACE") != nullptr;
    folder = fuzzing::scratchFolder("editing");
    resetFolder();
    initialTree = fuzzing::snapshot(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Rebuilds the folder only when the previous input left it different. Starting from empty also
    // drops pages saved beside the title files, so a finding does not depend on earlier inputs.
    if (fuzzing::snapshot(folder) != initialTree) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        resetFolder();
    }
    // An editor that ends before the input does is started again on what is left.
    size_t at = 0;
    // At most four runs for one input. The folder is not reset between them: each session takes
    // its own first snapshot and accepts what the last one saved.
    for (int run = 0; run < 4 && at < size; ++run) at = Session(data, size, at).play();
    return 0;
}

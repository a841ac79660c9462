// The scripted host. Only one of the two threads runs at a time: the caller while the editor
// waits for its turn, the editor while the caller waits in run().
#include "hosts/scripted/scripted_host.h"

#include <algorithm>
#include <cstdio>

#include "editor/run.h"
#include "hosts/editorentry.h"
#include "hosts/typedtext.h"
#include "pc/keyboard.h"
#include "text/cp437.h"

namespace scripted {

namespace {

// Unwinds the editor's thread when the run is over or the program asked DOS to end it.
struct EditorStopped {};

}  // namespace

// The machine is made in the body, not in the initialiser list, so every member its callbacks may
// touch, such as tones_ and now_, is already constructed when it gets *this.
ScriptedHost::ScriptedHost(Options options) : options_(std::move(options)) {
    machine_ = std::make_unique<pc::Machine>(*this, options_.bootTicks);
    machine_->dosFiles().setDirectory(options_.directory);
}

// A waiting editor thread sits in handBack(). Giving it the turn with stopping_ set makes
// handBack() throw, which unwinds the editor so that join() can return. A thread that has already
// ended is just joined.
ScriptedHost::~ScriptedHost() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            editorTurn_ = true;
        }
        turn_.notify_all();
        thread_.join();
    }
    // Silenced here, while tones_ is still there to record it, not by the machine's destructor.
    machine_->portOut(0x61, static_cast<uint8_t>(machine_->portIn(0x61) & ~3));
}

// The state is reset before the thread exists, so no lock is needed. The arguments are captured by
// copy because the body may still be running after the caller's vector is gone.
void ScriptedHost::start(const std::vector<std::string>& arguments) {
    resetEditorState();
    startFunction([arguments] { hosts::runEditorWith(arguments); });
}

void ScriptedHost::startFunction(std::function<void()> body) {
    // Set before the thread exists: set later, it could overwrite the thread's own false, or let
    // the wait below return before the editor has run.
    editorTurn_ = true;
    thread_ = std::thread(&ScriptedHost::editorThread, this, std::move(body));
    std::unique_lock<std::mutex> lock(mutex_);
    turn_.wait(lock, [this] { return !editorTurn_; });
}

// EditorStopped ends here, after the destructors on the editor's stack have run. ended_ is set
// together with the turn, so a caller woken from run() or startFunction() already sees it.
void ScriptedHost::editorThread(std::function<void()> body) {
    try {
        body();
    } catch (const EditorStopped&) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    editorTurn_ = false;
    turn_.notify_all();
}

void ScriptedHost::run() {
    if (ended_ || !thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    editorTurn_ = true;
    turn_.notify_all();
    turn_.wait(lock, [this] { return !editorTurn_; });
}

// Runs on the editor's thread. stopping_ is looked at only after waking, as the destructor sets it
// along with the turn.
void ScriptedHost::handBack() {
    std::unique_lock<std::mutex> lock(mutex_);
    editorTurn_ = false;
    turn_.notify_all();
    turn_.wait(lock, [this] { return editorTurn_; });
    if (stopping_) throw EditorStopped{};
}

void ScriptedHost::wait(uint64_t deadline, bool forInput, pc::InputQueue& input) {
    // A clock wait takes no real time and leaves the queued actions alone: now_ jumps to the
    // deadline, and one already past does not turn it back.
    if (!forInput) {
        if (deadline > now_) now_ = deadline;
        return;
    }
    for (;;) {
        while (!actions_.empty()) {
            Action action = actions_.front();
            actions_.pop_front();
            // A pause only moves the clock and the loop goes on, so pass(500) followed by a key
            // gives the editor that key in the same call, 500 microseconds later.
            if (action.passMicros != 0) {
                now_ += action.passMicros;
                continue;
            }
            input.push_back(resolve(action));
            return;
        }
        if (idleHook_) idleHook_();
        // The hook may have queued actions itself; these are played before the caller gets its
        // turn.
        if (!actions_.empty()) continue;
        handBack();
    }
}

void ScriptedHost::breakProgram() {
    brokeOut_ = true;
    throw EditorStopped{};
}

// Closes the tone still sounding, then opens a new one unless hertz is 0. With 440 at tick 10, 880
// at tick 15 and 0 at tick 20, the list holds 440 from 10 to 15 and 880 from 15 to 20.
void ScriptedHost::tone(uint32_t hertz) {
    uint32_t tick = machine_->ticks();
    if (!tones_.empty() && tones_.back().sounding) {
        tones_.back().endTick = tick;
        tones_.back().sounding = false;
    }
    if (hertz != 0) tones_.push_back({hertz, tick, tick, true});
}

void ScriptedHost::key(uint16_t code) { queue(pc::InputEvent::key(code)); }

// Each byte is one character, not UTF-8. Shift goes down and up around each shifted character, so
// "AB" queues six events.
void ScriptedHost::text(const std::string& bytes) {
    for (unsigned char ch : bytes) {
        pc::KeyStroke stroke;
        if (!pc::asciiKeyStroke(ch, &stroke)) {
            key(pc::glyphKeyCode(ch));
            continue;
        }
        if (stroke.shift) shiftDown(Side::Left);
        key(stroke.code);
        if (stroke.shift) shiftUp(Side::Left);
    }
}

namespace {
uint8_t shiftBit(Side side) { return side == Side::Left ? FlagLeftShift : FlagRightShift; }
}  // namespace

void ScriptedHost::paste(const std::string& bytes) {
    queue(pc::InputEvent::pasteBegins());
    for (unsigned char ch : bytes) {
        pc::KeyStroke stroke;
        key(ch == '\n' ? 0x1C0D : pc::asciiKeyStroke(ch, &stroke) ? stroke.code : pc::glyphKeyCode(ch));
    }
    queue(pc::InputEvent::pasteEnds());
}

void ScriptedHost::shiftDown(Side side) { queueFlags(shiftBit(side), 0xFF); }
void ScriptedHost::shiftUp(Side side) { queueFlags(shiftBit(side), 0); }
void ScriptedHost::ctrlDown() { queueFlags(FlagCtrl, 0xFF); }
void ScriptedHost::ctrlUp() { queueFlags(FlagCtrl, 0); }
void ScriptedHost::altDown() { queueFlags(FlagAlt, 0xFF); }
void ScriptedHost::altUp() { queueFlags(FlagAlt, 0); }
void ScriptedHost::setFlags(uint8_t mask, uint8_t value) { queueFlags(mask, value); }
void ScriptedHost::toggleLock(uint8_t flag) { queue(pc::InputEvent::toggle(flag)); }

// The mickeys stay 0 here; resolve() fills them in from the distance to the pointer.
void ScriptedHost::moveTo(int column, int row) {
    queue(pc::InputEvent::reading(static_cast<int16_t>(column * pc::UnitsPerCell),
                                  static_cast<int16_t>(row * pc::UnitsPerCell), 0, 0));
}

void ScriptedHost::moveBy(int dxMickeys, int dyMickeys) {
    Action move{
        pc::InputEvent::reading(0, 0, static_cast<int16_t>(dxMickeys), static_cast<int16_t>(dyMickeys))};
    // Pushed directly because queue() leaves relative false, and resolve() would then take the
    // zeros in x and y as the target.
    move.relative = true;
    actions_.push_back(move);
}

// A move is worked out from where the pointer is when it happens: the program may have set
// the position (driver function 4) since the move was queued.
pc::InputEvent ScriptedHost::resolve(const Action& action) {
    pc::InputEvent event = action.event;
    if (event.kind != pc::InputEvent::Reading) return event;
    int x = machine_->pointerX(), y = machine_->pointerY();
    if (action.relative) {
        // Two mickeys make one unit down, and the odd one is carried over. Two moves of 3 give 3 /
        // 2 = 1 unit with 1 left, then 4 / 2 = 2 units with 0 left. Upward moves carry -1 in the
        // same way.
        int down = verticalMickeys_ + event.dy;
        verticalMickeys_ = down % 2;
        // Only the position stops at the screen's edge; event.dx and event.dy keep the full motion
        // asked for.
        event.x = static_cast<int16_t>(std::clamp(x + event.dx, 0, pc::VirtualWidth - 1));
        event.y = static_cast<int16_t>(std::clamp(y + down / 2, 0, pc::VirtualHeight - 1));
    } else {
        event.dx = static_cast<int16_t>(event.x - x);
        event.dy = static_cast<int16_t>(2 * (event.y - y));
    }
    return event;
}

void ScriptedHost::press(uint8_t button) {
    // buttons_ follows the queue, not the playback: each event carries the whole state after it,
    // so a second press includes the first button still held.
    buttons_ |= button;
    queue(pc::InputEvent::buttons(buttons_));
}

void ScriptedHost::release(uint8_t button) {
    buttons_ &= static_cast<uint8_t>(~button);
    queue(pc::InputEvent::buttons(buttons_));
}

void ScriptedHost::pass(uint64_t micros) {
    // A zero pause is dropped because passMicros 0 marks an event, and wait() would deliver the
    // placeholder key.
    if (micros != 0) actions_.push_back({pc::InputEvent::key(0), micros});
}

std::string ScriptedHost::rowText(int row, int column, int width) const {
    std::string out;
    // Cut off at the right edge: column 78 with width 5 gives two glyphs on an 80-column screen.
    for (int c = column; c < column + width && c < pc::ScreenColumns; ++c) {
        text::appendUtf8(out, text::cp437ToUnicode(glyph(c, row)));
    }
    return out;
}

std::string ScriptedHost::dump() const {
    std::string out = "screen (glyphs | attributes), cursor at (" + std::to_string(cursorColumn()) + ", " +
                      std::to_string(cursorRow()) + ")\n";
    for (int row = 0; row < pc::ScreenRows; ++row) {
        char label[8];
        snprintf(label, sizeof label, "%2d ", row);
        out += label;
        out += rowText(row);
        out += " |";
        for (int c = 0; c < pc::ScreenColumns; ++c) {
            char hex[4];
            snprintf(hex, sizeof hex, "%02X", attribute(c, row));
            out += hex;
        }
        out += '\n';
    }
    return out;
}

}  // namespace scripted

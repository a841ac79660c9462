// The scripted host: virtual time and a queue of user actions, for tests, benchmarks and
// fuzzing. The editor runs on its own thread, strictly in turn with the caller: run() plays
// the queued actions until the editor waits for input with nothing left to give it.
#pragma once
#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"
#include "text/cp437.h"

namespace scripted {

enum class Side : uint8_t { Left, Right };

struct Options {
    bool mouse = true;
    bool monochrome = false;
    uint8_t startSecond = 0;  // the real-time clock's seconds when the run starts
    uint32_t bootTicks = 0;   // the BIOS tick count when the run starts
    std::string directory;    // DOS's current directory; empty: the process's
};

struct Tone {
    uint32_t hertz;
    uint32_t startTick, endTick;
    bool sounding;
    uint32_t ticks() const { return endTick - startTick; }
};

class ScriptedHost : public pc::Host {
public:
    explicit ScriptedHost(Options options = {});
    ~ScriptedHost() override;

    // Starts the editor with these arguments (after the program name) and runs it.
    void start(const std::vector<std::string>& arguments);
    // Runs `body` on the editor's thread instead of the editor, in turn with the caller as the
    // editor would run; it ends when `body` returns. The caller prepares `state` itself.
    void startFunction(std::function<void()> body);
    // Plays the queued actions until the editor waits for input with none left, or ends.
    void run();
    bool ended() const { return ended_; }
    bool brokeOut() const { return brokeOut_; }

    // Actions, queued in order.
    void key(uint16_t code);
    void text(const std::string& bytes);   // US keyboard; left Shift held for shifted characters
    void paste(const std::string& bytes);  // as a terminal's paste types it: keys alone, LF as Enter
    void shiftDown(Side side);
    void shiftUp(Side side);
    void ctrlDown();
    void ctrlUp();
    void altDown();
    void altUp();
    void setFlags(uint8_t mask, uint8_t value);
    void toggleLock(uint8_t flag);
    // The pointer moved, each move one reading of the motion counters.
    void moveTo(int column, int row);           // to a cell's top left corner
    void moveBy(int dxMickeys, int dyMickeys);  // 1 unit per mickey across, 1 per 2 down
    void press(uint8_t button);
    void release(uint8_t button);
    void pass(uint64_t micros);  // time passing while the editor waits
    // Called on the editor's thread each time it waits for input with nothing queued.
    void onIdle(std::function<void()> hook) { idleHook_ = std::move(hook); }
    // Called on the editor's thread with each frame presented, including those shown only
    // during a clock wait (a message on the bottom row).
    void onPresent(std::function<void(const pc::Frame&)> hook) { presentHook_ = std::move(hook); }

    // What the user sees.
    pc::Machine& machine() { return *machine_; }
    uint16_t cell(int column, int row) const { return machine_->cell(column, row); }
    uint8_t glyph(int column, int row) const { return static_cast<uint8_t>(cell(column, row)); }
    uint8_t attribute(int column, int row) const { return static_cast<uint8_t>(cell(column, row) >> 8); }
    std::string rowText(int row, int column = 0, int width = pc::ScreenColumns) const;  // UTF-8
    int cursorColumn() const { return machine_->cursorColumn(); }
    int cursorRow() const { return machine_->cursorRow(); }
    const std::vector<Tone>& tones() const { return tones_; }
    void clearTones() { tones_.clear(); }
    uint64_t now() const { return now_; }
    std::string dump() const;  // the screen, glyphs as UTF-8 and attributes in hex

    // pc::Host
    uint64_t nowMicros() override { return now_; }
    uint8_t startSecond() override { return options_.startSecond; }
    bool hasMouse() override { return options_.mouse; }
    bool monochrome() override { return options_.monochrome; }
    void present(const pc::Frame& frame) override {
        if (presentHook_) presentHook_(frame);
    }
    void tone(uint32_t hertz) override;
    void copyGlyphs(const uint8_t* glyphs, int columns, int rows) override {
        clipboard_ = text::glyphsToText(glyphs, columns, rows);
    }
    // What the editor last copied for the system clipboard.
    const std::string& clipboard() const { return clipboard_; }
    void wait(uint64_t deadlineMicros, bool forInput, pc::InputQueue& input) override;
    [[noreturn]] void breakProgram() override;

private:
    struct Action {
        pc::InputEvent event;
        uint64_t passMicros = 0;  // a pause instead of an event when nonzero
        bool relative = false;    // a pointer move by event.dx, dy mickeys; else to event.x, y
    };
    void queue(const pc::InputEvent& event) { actions_.push_back({event}); }
    void queueFlags(uint8_t mask, uint8_t value) { queue(pc::InputEvent::flags(mask, value)); }
    pc::InputEvent resolve(const Action& action);
    void editorThread(std::function<void()> body);
    void handBack();  // editor thread: let the caller go on and wait for the next turn

    Options options_;
    std::unique_ptr<pc::Machine> machine_;
    uint64_t now_ = 0;
    std::deque<Action> actions_;
    std::vector<Tone> tones_;
    std::string clipboard_;
    int verticalMickeys_ = 0;  // less than a unit down, kept for the next move
    uint8_t buttons_ = 0;
    std::function<void()> idleHook_;
    std::function<void(const pc::Frame&)> presentHook_;

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable turn_;
    bool editorTurn_ = false;
    bool stopping_ = false;
    bool ended_ = false;
    bool brokeOut_ = false;
};

}  // namespace scripted

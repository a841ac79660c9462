// The terminal host: raw mode and the alternate screen, restored on every way out; frames out
// through the encoder, input in through the decoder; blocking in ppoll() between events.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/durable.h"
#include "hosts/editorentry.h"
#include "hosts/frontend.h"
#include "hosts/recovery.h"
#include "hosts/terminal/decoder.h"
#include "hosts/terminal/encoder.h"
#include "hosts/terminal/keytest.h"
#include "pc/display.h"
#include "pc/machine.h"
#include "text/cp437.h"

namespace hosts {

namespace {

constexpr uint64_t EscWaitMicros = 25000;
// Below the edit area's frame and above the bottom rule: no dialog, message or echo writes there.
constexpr int RowLeftOutWhenShort = 22;

// The terminal modes the host sets, in the order it sets them; it undoes them in the reverse
// order. The first five are set at once, the others when the terminal's replies show it has them.
enum Mode : uint8_t {
    AlternateScreen,
    AllMotionMouse,
    SgrMouse,
    FocusReports,
    BracketedPaste,
    ModifyOtherKeys,  // xterm's, where there is no kitty protocol
    PixelMouse,       // SGR-Pixels mouse reports
    KittyKeys,
    ModeCount
};
struct ModeBytes {
    const char* set;
    const char* reset;
};
constexpr ModeBytes modeBytes[ModeCount] = {
    {"\x1b[?1049h", "\x1b[0m\x1b[?25h\x1b[?1049l"},  // the colours and the cursor back, too
    {"\x1b[?1003h", "\x1b[?1003l"},
    {"\x1b[?1006h", "\x1b[?1006l"},
    {"\x1b[?1004h", "\x1b[?1004l"},
    {"\x1b[?2004h", "\x1b[?2004l"},
    {"\x1b[>4;2m", "\x1b[>4m"},
    {"\x1b[?1016h", "\x1b[?1016l"},
    // Flags 31: disambiguate, event types, alternate keys, all keys, text. Popped before the
    // alternate screen is left, since it keeps a stack of its own.
    {"\x1b[>31u", "\x1b[<u"},
};
constexpr uint16_t modeBit(Mode mode) { return static_cast<uint16_t>(1u << mode); }
constexpr uint16_t FirstModes = modeBit(AlternateScreen) | modeBit(AllMotionMouse) | modeBit(SgrMouse) |
                                modeBit(FocusReports) | modeBit(BracketedPaste);

// What a signal handler needs to put the terminal back: plain data, written before any handler
// can run and changed only with the signals that use it blocked.
struct Restore {
    struct termios saved;
    char bytes[160];
    size_t length = 0;
    volatile sig_atomic_t active = 0;
} restore;
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t hostRunning = 0;  // the main loop takes the signals in signalPipe

void restoreTerminal() {
    if (!restore.active) return;
    restore.active = 0;
    files::writeAll(STDOUT_FILENO, restore.bytes, restore.length);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &restore.saved);
}

// Takes the signal's default action now: a handler runs with its own signal blocked.
void raiseDefault(int sig) {
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

void onFatalSignal(int sig) {
    restoreTerminal();
    raiseDefault(sig);
}

void onNotice(int sig) {
    int saved = errno;
    char byte = static_cast<char>(sig);
    [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

// The signal is written to the pipe, for the main loop to act on.
void noticeSignal(int sig) {
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onNotice;
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

// A signal of hosts::EndSignals (raw mode keeps the keyboard from sending SIGINT and SIGQUIT).
// The main loop first saves what is unsaved (async-signal safety keeps that out of here), then
// ends by the signal.
void onEndRequest(int sig) {
    if (!hostRunning) {
        onFatalSignal(sig);
        return;
    }
    onNotice(sig);
}

uint64_t monotonicMicros() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

class TerminalHost : public pc::Host {
public:
    explicit TerminalHost(text::ColourDepth depth) : encoder_(depth) {
        struct timespec wall;
        clock_gettime(CLOCK_REALTIME, &wall);
        // nowMicros() is 0 at the last whole second, so that the clock's seconds tick with the wall's.
        origin_ = monotonicMicros() - static_cast<uint64_t>(wall.tv_nsec) / 1000;
        struct tm local;
        localtime_r(&wall.tv_sec, &local);
        startSecond_ = static_cast<uint8_t>(local.tm_sec % 60);
        secondsSinceMidnight_ =
            static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    }
    ~TerminalHost() override { finish(); }

    uint32_t bootTicks() const { return static_cast<uint32_t>(secondsSinceMidnight_ * 18.2065); }

    bool start() {
        if (tcgetattr(STDIN_FILENO, &restore.saved) != 0) return false;
        if (pipe(signalPipe) != 0) return false;
        for (int fd : signalPipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (int fd : signalPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
        updateRestoreBytes();
        enterTerminal();
        // Stopping, too, is left to the main loop, between frames: stopped from inside one, the
        // rest of it, or a blink due meanwhile, would land on the shell's screen.
        for (int sig : {SIGWINCH, SIGCONT, SIGTSTP}) noticeSignal(sig);
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) signal(sig, onFatalSignal);
        hostRunning = 1;
        for (int sig : hosts::EndSignals) signal(sig, onEndRequest);
        signal(SIGPIPE, SIG_IGN);
        // Ask for the kitty protocol, then DA1: an answer to DA1 with none to the first means
        // there is none. Ask whether pixel mouse reports are known, and the cell size.
        send("\x1b[?u\x1b[c\x1b[?1016$p\x1b[16t");
        readSize();
        return true;
    }

    void finish() {
        hostRunning = 0;
        giveTerminalBack();
    }

    std::string protocolName() const { return protocol_; }

    void giveTerminalBack() {
        sigset_t all, old;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old);
        restoreTerminal();
        sigprocmask(SIG_SETMASK, &old, nullptr);
    }

    uint64_t nowMicros() override { return monotonicMicros() - origin_; }
    uint8_t startSecond() override { return startSecond_; }

    void present(const pc::Frame& frame) override {
        frame_ = frame;
        haveFrame_ = true;
        draw();
    }

    void copyGlyphs(const uint8_t* glyphs, int columns, int rows) override {
        send(term::clipboardSequence(text::glyphsToText(glyphs, columns, rows)));
    }

    void tone(uint32_t hertz) override {
        if (hertz != 0 && !sounding_) send("\a");
        sounding_ = hertz != 0;
    }

    void wait(uint64_t deadline, bool forInput, pc::InputQueue& input) override {
        size_t before = input.size();
        for (;;) {
            uint64_t now = nowMicros();
            if (now >= nextChange(drawnAt_)) draw();
            if (decoder_.pending() && now >= escDeadline_) decoder_.flush(held_);
            handOver(input);
            if (forInput && (input.size() > before || wake_)) break;
            if (now >= deadline) break;
            uint64_t until = deadline;
            until = std::min(until, nextChange(now));
            if (decoder_.pending()) until = std::min(until, escDeadline_);
            block(until == UINT64_MAX ? -1 : static_cast<int64_t>(until - now));
        }
        wake_ = false;
    }

    [[noreturn]] void breakProgram() override {
        finish();
        exit(130);
    }

private:
    void send(const std::string& bytes) { files::writeAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

    // While the notice shows nobody sees the page, so nothing typed or clicked reaches the
    // editor and each key gets the bell. What the keyboard and the mouse are left in still goes
    // through: Shift and lock changes, where the pointer is (without motion, which would drag)
    // and button releases, so that nothing stays held down.
    void handOver(pc::InputQueue& input) {
        for (pc::InputEvent event : held_) {
            if (tooSmall_) {
                switch (event.kind) {
                    case pc::InputEvent::Key: send("\a"); continue;
                    case pc::InputEvent::PasteBegins:
                    case pc::InputEvent::PasteEnds: continue;
                    case pc::InputEvent::Pointer:
                    case pc::InputEvent::Reading: event.dx = event.dy = 0; break;
                    case pc::InputEvent::Buttons: event.value &= buttonsHandedOver_; break;
                    case pc::InputEvent::Flags:
                    case pc::InputEvent::ToggleFlags: break;
                }
            }
            if (event.kind == pc::InputEvent::Buttons) buttonsHandedOver_ = event.value;
            input.push_back(event);
        }
        held_.clear();
    }

    bool modeOn(Mode mode) const { return (modes_ & modeBit(mode)) != 0; }

    // A mode the terminal's replies showed it has, set from now on and undone on the way out.
    void setMode(Mode mode, const std::string& after = "") {
        modes_ |= modeBit(mode);
        updateRestoreBytes();
        send(modeBytes[mode].set + after);
    }

    void updateRestoreBytes() {
        std::string bytes;
        for (int mode = ModeCount - 1; mode >= 0; --mode) {
            if (modeOn(static_cast<Mode>(mode))) bytes += modeBytes[mode].reset;
        }
        sigset_t all, old;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old);
        memcpy(restore.bytes, bytes.data(), bytes.size());
        restore.length = bytes.size();
        sigprocmask(SIG_SETMASK, &old, nullptr);
    }

    void enterTerminal() {
        struct termios raw = restore.saved;
        raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_cflag |= CS8;
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
        std::string bytes;
        for (int mode = 0; mode < ModeCount; ++mode) {
            if (modeOn(static_cast<Mode>(mode))) bytes += modeBytes[mode].set;
        }
        send(bytes);
        restore.active = 1;
        encoder_.invalidate();
    }

    void readSize() {
        struct winsize size = {};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
            size.ws_col = pc::ScreenColumns;
            size.ws_row = pc::ScreenRows;
        }
        columns_ = size.ws_col;
        rows_ = size.ws_row;
        if (size.ws_xpixel && size.ws_ypixel) {
            pixelWidth_ = size.ws_xpixel / size.ws_col;
            pixelHeight_ = size.ws_ypixel / size.ws_row;
        }
        // One row short: the row that only ever holds blanks is left out.
        bool rowShort = rows_ == pc::ScreenRows - 1;
        tooSmall_ = columns_ < pc::ScreenColumns || rows_ < pc::ScreenRows - 1;
        int column = tooSmall_ ? 0 : (columns_ - pc::ScreenColumns) / 2;
        int row = tooSmall_ || rowShort ? 0 : (rows_ - pc::ScreenRows) / 2;
        int rowLeftOut = rowShort ? RowLeftOutWhenShort : -1;
        decoder_.setOrigin(column, row, rowLeftOut);
        if (decoder_.pixelMouse()) decoder_.setPixelMouse(pixelWidth_, pixelHeight_, columns_, rows_);
        encoder_.setOrigin(column, row, rowLeftOut);
        std::string out;
        if (tooSmall_) encoder_.notice(columns_, rows_, out);
        send(out);
        draw();
    }

    // When blinking cells next change by themselves; the terminal blinks its own cursor.
    uint64_t nextChange(uint64_t micros) const {
        return haveFrame_ && !tooSmall_ ? pc::nextPictureChange(frame_, micros, false) : UINT64_MAX;
    }

    void draw() {
        if (!haveFrame_ || tooSmall_) return;
        drawnAt_ = nowMicros();
        std::string out;
        encoder_.encode(frame_, pc::blinkPhaseAt(drawnAt_).blinkOn, out);
        send(out);  // one write a frame
    }

    // Waits up to `micros` (-1: no limit) for the terminal or a signal.
    void block(int64_t micros) {
        struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
        struct timespec timeout;
        if (micros >= 0) {
            timeout.tv_sec = micros / 1000000;
            timeout.tv_nsec = micros % 1000000 * 1000;
        }
        int ready = ppoll(fds, 2, micros >= 0 ? &timeout : nullptr, nullptr);
        if (ready <= 0) return;
        if (fds[1].revents & POLLIN) takeSignals();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readInput();
    }

    // Gives the terminal back and stops, as SIGTSTP's default action would; continued, it sets
    // the terminal up again before anything is drawn.
    void stop() {
        giveTerminalBack();
        signal(SIGTSTP, SIG_DFL);
        raise(SIGTSTP);
        noticeSignal(SIGTSTP);
        enterTerminal();
    }

    void takeSignals() {
        char sigs[32];
        ssize_t n;
        bool resized = false;
        while ((n = read(signalPipe[0], sigs, sizeof sigs)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (sigs[i] == SIGTSTP) stop();
                if (std::find(std::begin(hosts::EndSignals), std::end(hosts::EndSignals), sigs[i]) !=
                    std::end(hosts::EndSignals))
                    endFromOutside(sigs[i]);
                if (sigs[i] == SIGCONT && !restore.active) enterTerminal();
                resized = true;  // either way the screen is drawn again in full
            }
        }
        if (resized) readSize();
    }

    void readInput() {
        char buffer[65536];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        // The terminal went away: there is no one left to edit for.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) endFromOutside(0);
        if (n < 0) return;
        decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)), held_);
        if (decoder_.pending()) escDeadline_ = nowMicros() + EscWaitMicros;
        takeReplies();
    }

    // Ended by `sig`, or by the terminal's going away (0): the page is saved beside its file
    // when it has unsaved changes, and the user is told where once the terminal is back.
    [[noreturn]] void endFromOutside(int sig) {
        Recovery recovery = saveUnsavedPage();
        finish();
        files::writeAll(STDERR_FILENO, recovery.message.data(), recovery.message.size());
        if (recovery.failed) _exit(1);
        if (sig == 0) _exit(129);
        // SIGQUIT's own action would also leave a core file in the title file's folder.
        struct rlimit noCore = {0, 0};
        if (sig == SIGQUIT) setrlimit(RLIMIT_CORE, &noCore);
        raiseDefault(sig);
        _exit(128 + sig);
    }

    void takeReplies() {
        term::Replies& r = decoder_.replies();
        if (r.kittyReplies > kittyRepliesSeen_) {
            kittyRepliesSeen_ = r.kittyReplies;
            if (!modeOn(KittyKeys)) {
                setMode(KittyKeys, "\x1b[?u");  // and ask again what it took
            } else {
                bool full = (r.kittyFlags & 10) == 10;  // event types and all keys
                decoder_.setKittyKeys(full);
                protocol_ = "kitty keyboard protocol, flags " + std::to_string(r.kittyFlags) +
                            (full ? "" : " (without key releases: legacy Shift rule)");
                wake_ = true;
            }
        }
        if (r.primaryAttributes && !primarySeen_) {
            primarySeen_ = true;
            if (!modeOn(KittyKeys)) {
                // No kitty protocol: xterm's modifyOtherKeys, where there is one, still tells
                // Shift+Enter and the like apart (kitty itself would only complain of it).
                setMode(ModifyOtherKeys);
                protocol_ = "legacy xterm keys (no kitty protocol)";
                wake_ = true;
            }
        }
        if (r.cellWidth > 0) {
            pixelWidth_ = r.cellWidth;
            pixelHeight_ = r.cellHeight;
        }
        // Pixel reports only where the terminal knows the mode and the cell size is plausible.
        if (!modeOn(PixelMouse) && (r.pixelMouseMode == 1 || r.pixelMouseMode == 2) && pixelWidth_ >= 4 &&
            pixelWidth_ <= 64 && pixelHeight_ >= 6 && pixelHeight_ <= 128) {
            decoder_.setPixelMouse(pixelWidth_, pixelHeight_, columns_, rows_);
            setMode(PixelMouse);
        }
    }

    term::Decoder decoder_;
    term::Encoder encoder_;
    pc::InputQueue held_;  // decoded, not yet handed over
    uint8_t buttonsHandedOver_ = 0;
    pc::Frame frame_{};
    bool haveFrame_ = false;
    uint64_t drawnAt_ = 0;  // when the frame shown was encoded
    bool tooSmall_ = false;
    int columns_ = pc::ScreenColumns, rows_ = pc::ScreenRows;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    uint64_t escDeadline_ = 0;
    uint64_t origin_ = 0;
    uint8_t startSecond_ = 0;
    uint32_t secondsSinceMidnight_ = 0;
    bool sounding_ = false;
    uint16_t modes_ = FirstModes;
    int kittyRepliesSeen_ = 0;
    bool primarySeen_ = false;
    bool wake_ = false;  // something the program shows changed: let it look again
    std::string protocol_ = "legacy xterm keys (the terminal has not answered yet)";
};

}  // namespace

int runTerminal(const FrontEndOptions& options) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        fputs("tpedit: standard input and output must be a terminal (try --window or --help)\n", stderr);
        return 2;
    }
    TerminalHost host(text::colourDepthFrom(getenv("COLORTERM"), getenv("TERM")));
    if (!host.start()) {
        fprintf(stderr, "tpedit: cannot set up the terminal: %s\n", strerror(errno));
        return 2;
    }
    int status;
    {
        pc::Machine machine(host, host.bootTicks());
        if (options.keys) {
            status = term::runKeyTest(machine, [&host] { return host.protocolName(); });
        } else {
            status = runEditorWith(options.editorArguments);
        }
    }
    host.finish();
    return status;
}

}  // namespace hosts

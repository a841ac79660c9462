// The DOS program under DOSBox against the emulated PC: each key script in tests/dos/scripts
// runs on both, and at every mark the two screens must be equal cell for cell, the mouse pointer
// on the same cell or hidden on both, and the title files equal byte for byte at the end.
// TPEDIT_DOS_BUILD names the folder of TPEDIT.COM and KEYFEED.COM (`make dos`); without it the
// DOS side is not there to compare and the tests skip.
//
// Both sides meet each step where the program has been through its input loop and found
// nothing: the feeder hands it out at DOS's idle call, the emulated PC takes it as a user's
// input when the program waits. A script without mouse steps runs DOSBox with no display. One
// with mouse steps runs DOSBox in a window on an X server of its own: at each mouse step the
// feeder asks on COM1 (a TCP socket here), the runner moves or clicks DOSBox's mouse through
// XTEST and answers, and the feeder hands the program the reading the driver then gives. The
// emulated PC is given the same readings, so both run on identical input whatever DOSBox made of
// the X pointer's motion.
//
// A failed run keeps its folder in /tmp, and so does every run with TPEDIT_DOS_KEEP set.
// The scripts are listed when ctest discovers the tests, that is when this binary is linked.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dos/keyscript.h"
#include "hosts/scripted/scripted_host.h"
#include "text/cp437.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path scriptFolder = fs::path(TPEDIT_SOURCE_DIR) / "tests/dos/scripts";
const fs::path sampleFolder = fs::path(TPEDIT_SOURCE_DIR) / "samples";
constexpr int ScreenBytes = pc::ScreenColumns * pc::ScreenRows * 2;
constexpr int MarkBytes = ScreenBytes + 4;  // the cells, the cursor's column and row, the pointer's cell
constexpr int ReadingBytes = 10;
constexpr uint16_t NoPointer = 0xFFFF;

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint16_t wordAt(const Bytes& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void appendWord(Bytes& bytes, uint16_t word) {
    bytes.push_back(static_cast<uint8_t>(word));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
}

// One mark's screen as the feeder stores it.
struct Screen {
    uint16_t cells[pc::ScreenRows][pc::ScreenColumns];
    int cursorColumn, cursorRow;
    uint16_t pointerCell;  // row * 80 + column, or NoPointer when hidden
};

// The emulated PC's screen in the feeder's layout; the pointer is an overlay there, so the
// cells are those beneath it, as the feeder copies them with the driver's pointer off.
void appendMark(Bytes& marks, const pc::Frame& frame) {
    for (uint16_t cell : frame.cells) appendWord(marks, cell);
    marks.push_back(frame.cursorColumn);
    marks.push_back(frame.cursorRow);
    appendWord(marks, frame.pointerVisible
                          ? static_cast<uint16_t>(frame.pointerRow * pc::ScreenColumns + frame.pointerColumn)
                          : NoPointer);
}

// What DOSBox's driver gave at a mouse step.
struct Reading {
    uint16_t buttons;
    int16_t x, y, dx, dy;
};

std::vector<Reading> readingsAt(const Bytes& bytes, size_t at, int count) {
    std::vector<Reading> readings;
    for (int i = 0; i < count; ++i, at += ReadingBytes) {
        readings.push_back({wordAt(bytes, at), static_cast<int16_t>(wordAt(bytes, at + 2)),
                            static_cast<int16_t>(wordAt(bytes, at + 4)),
                            static_cast<int16_t>(wordAt(bytes, at + 6)),
                            static_cast<int16_t>(wordAt(bytes, at + 8))});
    }
    return readings;
}

Screen screenAt(const Bytes& bytes, size_t at) {
    Screen s;
    for (int r = 0; r < pc::ScreenRows; ++r) {
        for (int c = 0; c < pc::ScreenColumns; ++c) {
            size_t i = at + static_cast<size_t>((r * pc::ScreenColumns + c) * 2);
            s.cells[r][c] = wordAt(bytes, i);
        }
    }
    s.cursorColumn = bytes[at + ScreenBytes];
    s.cursorRow = bytes[at + ScreenBytes + 1];
    s.pointerCell = wordAt(bytes, at + ScreenBytes + 2);
    return s;
}

std::string rowText(const Screen& s, int row) {
    std::string out;
    for (int c = 0; c < pc::ScreenColumns; ++c)
        text::appendUtf8(out, text::cp437ToUnicode(static_cast<uint8_t>(s.cells[row][c])));
    return out;
}

// The rows that differ, both ways, with the first differing cell of each.
std::string differences(const Screen& linux, const Screen& dos) {
    std::ostringstream out;
    for (int r = 0; r < pc::ScreenRows; ++r) {
        const uint16_t* a = linux.cells[r];
        const uint16_t* b = dos.cells[r];
        auto mismatch = std::mismatch(a, a + pc::ScreenColumns, b);
        if (mismatch.first == a + pc::ScreenColumns) continue;
        char cell[64];
        snprintf(cell, sizeof cell, "row %d column %d: emulated %04X, DOS %04X\n", r,
                 static_cast<int>(mismatch.first - a), *mismatch.first, *mismatch.second);
        out << cell << "  emulated |" << rowText(linux, r) << "|\n  DOS      |" << rowText(dos, r) << "|\n";
    }
    if (linux.cursorColumn != dos.cursorColumn || linux.cursorRow != dos.cursorRow) {
        out << "cursor: emulated (" << linux.cursorColumn << ", " << linux.cursorRow << "), DOS ("
            << dos.cursorColumn << ", " << dos.cursorRow << ")\n";
    }
    auto pointer = [](uint16_t cell) {
        if (cell == NoPointer) return std::string("hidden");
        return "(" + std::to_string(cell % pc::ScreenColumns) + ", " +
               std::to_string(cell / pc::ScreenColumns) + ")";
    };
    if (linux.pointerCell != dos.pointerCell) {
        out << "pointer: emulated " << pointer(linux.pointerCell) << ", DOS " << pointer(dos.pointerCell)
            << "\n";
    }
    return out.str();
}

// The mouse steps whose reading does not show what the step did: a button pressed or released,
// the pointer on the cell moved to, motion the way it was nudged (less where a screen edge
// stopped the X pointer). A reading taken before DOSBox had the X event would show here.
std::string readingsAmiss(const keyscript::Script& script, const std::vector<Reading>& readings) {
    std::ostringstream out;
    auto sameWay = [](int requested, int got) { return requested == 0 ? got == 0 : got * requested > 0; };
    size_t next = 0;
    for (const keyscript::Step& step : script.steps) {
        if (step.kind != keyscript::Step::Mouse || next == readings.size()) continue;
        const keyscript::MouseAction& action = step.mouse;
        const Reading& r = readings[next++];
        bool shows = false;
        switch (action.kind) {
            case keyscript::MouseAction::Press: shows = (r.buttons & action.buttons) == action.buttons; break;
            case keyscript::MouseAction::Release: shows = (r.buttons & action.buttons) == 0; break;
            case keyscript::MouseAction::MoveTo: shows = r.x / 8 == action.x && r.y / 8 == action.y; break;
            case keyscript::MouseAction::MoveBy:
                shows = sameWay(action.x, r.dx) && sameWay(action.y, r.dy);
                break;
        }
        if (!shows) {
            out << "mouse step " << next << ": buttons " << r.buttons << ", (" << r.x << ", " << r.y
                << "), motion (" << r.dx << ", " << r.dy << ")\n";
        }
    }
    return out.str();
}

// The differences at every mark, each headed by its number.
std::string markDifferences(const Bytes& linux, const Bytes& dos, int marks) {
    std::string out;
    for (int m = 0; m < marks; ++m) {
        std::string found = differences(screenAt(linux, static_cast<size_t>(m) * MarkBytes),
                                        screenAt(dos, static_cast<size_t>(m) * MarkBytes));
        if (!found.empty()) out += "at mark " + std::to_string(m + 1) + ":\n" + found;
    }
    return out;
}

// The emulated PC given a script's steps as a user's input, each mouse step as the reading
// DOSBox's driver gave there: the next step each time the program waits for input with nothing
// queued, where the feeder hands it out at DOS's idle call, and the marks taken there too.
class ReplayHost : public scripted::ScriptedHost {
public:
    ReplayHost(scripted::Options options, const std::vector<keyscript::Step>& steps,
               std::vector<Reading> readings)
        : ScriptedHost(std::move(options)), steps_(steps), readings_(std::move(readings)) {}

    void wait(uint64_t deadline, bool forInput, pc::InputQueue& input) override {
        if (forInput && next_ < steps_.size()) {
            next(input);
            return;
        }
        ScriptedHost::wait(deadline, forInput, input);
    }
    const Bytes& marks() const { return marks_; }

private:
    // The marks due, then the next step's input.
    void next(pc::InputQueue& input) {
        while (next_ < steps_.size() && steps_[next_].kind == keyscript::Step::Mark) {
            appendMark(marks_, machine().frame());
            ++next_;
        }
        if (next_ == steps_.size()) return;
        const keyscript::Step& step = steps_[next_++];
        switch (step.kind) {
            case keyscript::Step::Key: input.push_back(pc::InputEvent::key(step.code)); break;
            case keyscript::Step::Flags: input.push_back(pc::InputEvent::flags(step.mask, step.value)); break;
            case keyscript::Step::Mouse: {
                if (reading_ == readings_.size()) {
                    ADD_FAILURE() << "no reading for mouse step " << reading_ + 1;
                    next_ = steps_.size();
                    return;
                }
                const Reading& r = readings_[reading_++];
                pc::Machine& m = machine();
                // Only what changed: the program meets each event at a wait of its own, where
                // DOS's gets the whole reading at once.
                bool moved = r.x != m.pointerX() || r.y != m.pointerY() || r.dx != 0 || r.dy != 0;
                bool clicked = r.buttons != m.buttons();
                EXPECT_FALSE(moved && clicked) << "mouse step " << reading_ << " both moves and clicks";
                if (moved) input.push_back(pc::InputEvent::reading(r.x, r.y, r.dx, r.dy));
                if (clicked) input.push_back(pc::InputEvent::buttons(static_cast<uint8_t>(r.buttons)));
                break;
            }
            case keyscript::Step::Mark: break;
        }
    }

    const std::vector<keyscript::Step>& steps_;
    std::vector<Reading> readings_;
    size_t next_ = 0, reading_ = 0;
    Bytes marks_;
};

// A child process run in `directory` with its output in NAME.log there, ended and reaped when
// this goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
          const fs::path& directory, int keepOpen = -1) {
        pid_ = fork();
        if (pid_ != 0) return;
        if (chdir(directory.c_str()) != 0) _exit(127);
        int out = open((argv[0] + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out, 1);
        dup2(out, 2);
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepOpen) close(fd);
        }
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }
    // The exit status once it ended within `seconds`, or -1 if it is still running.
    int waitFor(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Bytes from `fd` within `seconds`: false on a timeout or the end.
bool receive(int fd, uint8_t* byte, int seconds) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, seconds * 1000) != 1) return false;
    return read(fd, byte, 1) == 1;
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// Drives DOSBox's mouse on its own X display through xdotool (XTEST).
class WindowMouse {
public:
    // DOSBox maps its window onto the driver's units by the text mode's own size: the colour
    // mode's 720 dots by 200 rows of eight, the monochrome mode's 640 by 400 x 8 / 14.
    WindowMouse(int display, bool monochrome)
        : xdotool_("DISPLAY=:" + std::to_string(display) + " timeout 20 xdotool "),
          unitsAcross_(monochrome ? 640.0 : 720.0),
          unitsDown_(monochrome ? 400.0 * 8 / 14 : 200.0) {}

    // The window, once DOSBox shows it; false if it never does.
    bool find() {
        std::string window = commandOutput(xdotool_ + "search --sync --onlyvisible --name DOSBox");
        window_ = window.substr(0, window.find('\n'));
        if (window_.empty()) return false;
        std::istringstream geometry(commandOutput(xdotool_ + "getwindowgeometry --shell " + window_));
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width_ = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height_ = std::stoi(line.substr(7));
        }
        return width_ > 1 && height_ > 1;
    }

    bool play(const keyscript::MouseAction& action) {
        std::string command;
        switch (action.kind) {
            case keyscript::MouseAction::MoveTo: {
                // The middle of the cell.
                long x = std::lround((action.x * 8 + 4) * (width_ - 1) / unitsAcross_);
                long y = std::lround((action.y * 8 + 4) * (height_ - 1) / unitsDown_);
                command = "mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y);
                break;
            }
            case keyscript::MouseAction::MoveBy:
                command =
                    "mousemove_relative -- " + std::to_string(action.x) + " " + std::to_string(action.y);
                break;
            case keyscript::MouseAction::Press:
            case keyscript::MouseAction::Release: {
                const char* verb = action.kind == keyscript::MouseAction::Press ? "mousedown " : "mouseup ";
                const std::pair<uint8_t, const char*> xButtons[] = {
                    {pc::ButtonLeft, "1"}, {pc::ButtonMiddle, "2"}, {pc::ButtonRight, "3"}};
                for (const auto& [bit, number] : xButtons) {
                    if (action.buttons & bit) command += std::string(verb) + number + " ";
                }
                break;
            }
        }
        return system((xdotool_ + command).c_str()) == 0;
    }

private:
    std::string xdotool_;
    std::string window_;
    double unitsAcross_, unitsDown_;
    int width_ = 0, height_ = 0;
};

std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scriptFolder)) {
        if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A listening socket on the loopback for the feeder's COM1, its port in `port`.
int listenOnLoopback(int* port) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0) close(listener);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return listener;
}

// One script played on both sides, in a folder of its own.
class DosRun : public ::testing::Test {
protected:
    void load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(keyscript::parse(text, &script_, &error)) << error;
        char name[] = "/tmp/tpedit-dos-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        original_ = readBytes(sampleFolder / script_.file);
        ASSERT_FALSE(original_.empty()) << script_.file;
        prepare("dos");
    }
    // A side's folder with the script's files as they are before it runs.
    void prepare(const std::string& side) {
        fs::create_directories(folder_ / side);
        writeBytes(folder_ / side / script_.file, original_);
        for (const auto& [name, bytes] : script_.extraFiles) {
            writeBytes(folder_ / side / name,
                       Bytes(original_.begin(), original_.begin() + std::min(bytes, original_.size())));
        }
    }
    // The files a side left that differ from the DOS program's.
    std::string filesDiffering(const std::string& side) {
        std::string out;
        for (const auto& entry : fs::directory_iterator(folder_ / side)) {
            std::string name = entry.path().filename().string();
            if (readBytes(entry.path()) != readBytes(folder_ / "dos" / name)) out += name + " differs\n";
        }
        return out;
    }
    void TearDown() override {
        if (!folder_.empty() && !HasFailure() && getenv("TPEDIT_DOS_KEEP") == nullptr)
            fs::remove_all(folder_);
    }

    scripted::Options options(const std::string& side) {
        prepare(side);
        scripted::Options options;
        options.directory = (folder_ / side).string();
        options.monochrome = script_.monochrome;
        return options;
    }

    // The emulated PC's screens at the marks, given the steps and DOSBox's readings.
    Bytes playOnLinux(std::vector<Reading> readings) {
        ReplayHost host(options("linux"), script_.steps, std::move(readings));
        host.start(script_.arguments);
        EXPECT_TRUE(host.ended()) << "the script must end the editor\n" << host.dump();
        return host.marks();
    }

    // The DOS program's marks, then its mouse readings, then a word: the script words never played.
    Bytes playInDosBox(const fs::path& dosBuild) {
        fs::path dos = folder_ / "dos";
        fs::copy_file(dosBuild / "TPEDIT.COM", dos / "TPEDIT.COM");
        fs::copy_file(dosBuild / "KEYFEED.COM", dos / "KEYFEED.COM");
        Bytes feed = keyscript::feederBytes(script_);
        // What KEYFEED.COM loads, and the screens it keeps below DOSBox's 640 KiB.
        EXPECT_LE(feed.size(), 16384u) << "the script is too long for the feeder";
        EXPECT_LE(script_.marks(), 100) << "too many marks for the feeder's memory";
        writeBytes(dos / "KEYS.BIN", feed);
        bool windowed = script_.readings() > 0;
        int port = 0, listener = windowed ? listenOnLoopback(&port) : -1;
        EXPECT_FALSE(windowed && listener < 0) << "no socket for the feeder's COM1";
        std::string commandLine = "TPEDIT.COM";
        for (const std::string& word : script_.arguments) commandLine += " " + word;
        std::ofstream conf(folder_ / "dosbox.conf");
        conf << "[sdl]\nautolock=false\noutput=surface\n"
                "[dosbox]\nmachine="
             << (script_.monochrome ? "hercules" : "svga_s3")
             << "\n"
                "[cpu]\ncore=normal\ncycles=fixed 20000\n"
                "[mixer]\nnosound=true\n"
                "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n";
        if (windowed)
            conf << "[serial]\nserial1=nullmodem server:127.0.0.1 port:" << port << " transparent:1\n";
        conf << "[autoexec]\n"
             << "mount c \"" << dos.string() << "\"\nc:\n"
             << "KEYFEED.COM KEYS.BIN\n"
             << commandLine << "\n"
             << "KEYFEED.COM /D SCREENS.BIN\n"
             << "exit\n";
        conf.close();
        auto started = std::chrono::steady_clock::now();
        int status;
        if (windowed) {
            status = runInWindow(listener);
            close(listener);
        } else {
            std::string command = "cd '" + folder_.string() +
                                  "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf "
                                  "dosbox.conf -exit >dosbox.log 2>&1";
            status = system(command.c_str());
        }
        auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(status, 0) << "dosbox ended badly (124 or -1: timed out); see " << folder_;
        printf("DOSBox run of %s: %.2f s\n", script_.file.c_str(), took);
        return readBytes(dos / "SCREENS.BIN");
    }

    // DOSBox in a window on an X server of its own, the mouse steps played as the feeder asks
    // for them; DOSBox's exit status, or -1.
    int runInWindow(int listener) {
        std::vector<keyscript::MouseAction> actions;
        for (const keyscript::Step& step : script_.steps) {
            if (step.kind == keyscript::Step::Mouse) actions.push_back(step.mouse);
        }
        // A display of its own: Xvfb locks a free number for itself, or ends at once when the
        // number is taken. The tests here start theirs one at a time. Without -noreset the server
        // would start over when the probe that finds it ready leaves, and refuse DOSBox meanwhile.
        int startLock = open("/tmp/tpedit-dos-xvfb.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (startLock >= 0) flock(startLock, LOCK_EX);
        std::unique_ptr<Child> xvfb;
        std::string display;
        for (int attempt = 0; attempt < 50 && display.empty(); ++attempt) {
            std::string number = std::to_string(100 + (getpid() + attempt * 7) % 800);
            xvfb = std::make_unique<Child>(
                std::vector<std::string>{"Xvfb", ":" + number, "-screen", "0", "1024x768x24", "-nolisten",
                                         "tcp", "-noreset"},
                std::vector<std::string>{}, folder_);
            for (int wait = 0; wait < 100 && xvfb->waitFor(0.05) == -1; ++wait) {
                std::ifstream lock("/tmp/.X" + number + "-lock");
                pid_t owner = 0;
                if (lock >> owner && owner == xvfb->pid() &&
                    system(("DISPLAY=:" + number + " timeout 10 xdpyinfo >/dev/null 2>&1").c_str()) == 0) {
                    display = number;
                    break;
                }
            }
        }
        if (startLock >= 0) close(startLock);
        if (display.empty()) {
            ADD_FAILURE() << "Xvfb did not start; see " << folder_;
            return -1;
        }
        Child dosbox({"dosbox", "-conf", "dosbox.conf", "-exit"},
                     {"DISPLAY=:" + display, "SDL_AUDIODRIVER=dummy"}, folder_);
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, 20000) != 1) {
            ADD_FAILURE() << "DOSBox never opened COM1; see " << folder_;
            return -1;
        }
        int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        WindowMouse mouse(std::stoi(display), script_.monochrome);
        size_t next = 0;
        uint8_t byte;
        // Each ask carries the reading's number; the answer says the mouse has moved.
        while (receive(connection, &byte, 20)) {
            if (next == actions.size() || byte != (next & 0xFF)) {
                ADD_FAILURE() << "the feeder asked for reading " << int{byte} << " at " << next;
                break;
            }
            if (next == 0 && !mouse.find()) {
                ADD_FAILURE() << "no DOSBox window";
                break;
            }
            EXPECT_TRUE(mouse.play(actions[next])) << "xdotool failed at mouse step " << next + 1;
            ++next;
            // Time for DOSBox to take the X events in before its driver is read (none was
            // needed on an idle machine, where its X events come before the answer on COM1).
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (write(connection, "D", 1) != 1) break;
        }
        close(connection);
        EXPECT_EQ(next, actions.size()) << "mouse steps the feeder never asked for";
        return dosbox.waitFor(30);
    }

    keyscript::Script script_;
    fs::path folder_;
    Bytes original_;
};

class DosDifferential : public DosRun, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        std::ifstream in(scriptFolder / (GetParam() + ".keys"));
        load(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
};

TEST_P(DosDifferential, ScreensAndFileAgree) {
    const char* dosBuild = getenv("TPEDIT_DOS_BUILD");
    if (dosBuild == nullptr) GTEST_SKIP() << "TPEDIT_DOS_BUILD is not set (make dos; .ci/steps/dos.sh)";
    Bytes dos = playInDosBox(dosBuild);
    int marks = script_.marks(), readings = script_.readings();
    size_t markBytes = static_cast<size_t>(marks) * MarkBytes;
    ASSERT_EQ(dos.size(), markBytes + static_cast<size_t>(readings) * ReadingBytes + 2)
        << "the DOS run did not get through; see " << folder_;
    std::vector<Reading> given = readingsAt(dos, markBytes, readings);
    EXPECT_EQ(readingsAmiss(script_, given), "") << "DOSBox's mouse did not do what the script says";
    Bytes linux = playOnLinux(given);
    ASSERT_EQ(linux.size(), markBytes) << "the emulated run did not get through";
    // Flag changes after the key that ends the editor (the Shift released after a capital Y)
    // never reach it, as no key can after that.
    int lateFlagWords = 0;
    for (auto step = script_.steps.rbegin();
         step != script_.steps.rend() && step->kind == keyscript::Step::Flags; ++step) {
        lateFlagWords += 2;
    }
    EXPECT_LE(wordAt(dos, dos.size() - 2), lateFlagWords) << "script words the DOS program never asked for";
    EXPECT_EQ(markDifferences(linux, dos, marks), "");
    EXPECT_EQ(filesDiffering("linux"), "");
    if (script_.saves) {
        EXPECT_NE(readBytes(folder_ / "dos" / script_.file), original_)
            << "the script saves, but the file is unchanged";
    }
}

// A reading that does not show its step is reported, so a run where DOSBox missed an X event
// cannot pass for one that played the script.
TEST(DosMouseReadings, ThoseThatDoNotShowTheirStepAreReported) {
    struct Case {
        const char* step;
        Reading reading;
        bool amiss;
    };
    const Case cases[] = {
        {"press left", {1, 43, 52, 0, 0}, false},      {"press left", {2, 43, 52, 0, 0}, true},
        {"press left right", {1, 43, 52, 0, 0}, true}, {"release right", {1, 43, 52, 0, 0}, false},
        {"release right", {2, 43, 52, 0, 0}, true},    {"move 5 6", {0, 43, 52, -9, 4}, false},
        {"move 5 6", {0, 51, 52, 7, 0}, true},         {"move 5 6", {0, 43, 47, 0, -7}, true},
        {"nudge 6 -3", {0, 50, 50, 6, -3}, false},     {"nudge 6 -3", {0, 50, 50, 2, -1}, false},
        {"nudge 6 -3", {0, 50, 50, 0, 0}, true},       {"nudge 6 0", {0, 50, 50, 6, 2}, true},
    };
    for (const Case& c : cases) {
        keyscript::Script script;
        std::string error;
        ASSERT_TRUE(keyscript::parse(c.step, &script, &error)) << error;
        EXPECT_EQ(readingsAmiss(script, {c.reading}).empty(), !c.amiss) << c.step;
    }
}

// The mouse comparison is real: handed readings other than those DOSBox's driver gave, the
// emulated PC must end up with other marks. A click a cell further right selects another glyph;
// a move a cell further right changes only where the pointer shows.
struct OtherReading {
    const char* name;
    const char* script;
    int reading;  // this reading and those after it are moved a cell to the right
    const char* found;
};

const OtherReading otherReadings[] = {
    {"Click", "args DEMO\nmove 5 6\npress left\nrelease left\nmark\nkey Esc\n", 0, "row 6 column 5:"},
    {"Move", "args DEMO\nmove 5 6\nmark\nkey Esc\n", 0, "pointer: emulated (6, 6), DOS (5, 6)"},
};

class DosReplay : public DosRun, public ::testing::WithParamInterface<OtherReading> {};

TEST_P(DosReplay, AnotherReadingShowsAtTheMark) {
    const char* dosBuild = getenv("TPEDIT_DOS_BUILD");
    if (dosBuild == nullptr) GTEST_SKIP() << "TPEDIT_DOS_BUILD is not set (make dos; .ci/steps/dos.sh)";
    load(GetParam().script);
    Bytes dos = playInDosBox(dosBuild);
    int readings = script_.readings();
    ASSERT_EQ(dos.size(), MarkBytes + static_cast<size_t>(readings) * ReadingBytes + 2)
        << "the DOS run did not get through; see " << folder_;
    std::vector<Reading> given = readingsAt(dos, MarkBytes, readings);
    EXPECT_EQ(markDifferences(playOnLinux(given), dos, 1), "");
    for (size_t i = static_cast<size_t>(GetParam().reading); i < given.size(); ++i) given[i].x += 8;
    EXPECT_NE(markDifferences(playOnLinux(given), dos, 1).find(GetParam().found), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Readings, DosReplay, ::testing::ValuesIn(otherReadings),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Scripts, DosDifferential, ::testing::ValuesIn(scriptNames()),
                         [](const auto& info) { return info.param; });

}  // namespace

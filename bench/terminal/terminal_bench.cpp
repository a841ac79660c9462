// Runs tpedit (with 256 colours and with 16), and nano as the baseline terminal program, in an
// 80 x 25 pseudo-terminal on a copy of the sample page, and prints the medians of what a user
// feels: start-up, bytes and latency per key, a lone Esc, undo and redo beside a cursor move,
// idling and memory.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Program {
    std::string name;
    std::string term;  // TERM: xterm-256color for 256 colours, xterm for the 16
    std::vector<std::string> argv;
    // tpedit brackets each frame in synchronized output; nano's frames end when it goes quiet.
    bool framed;
    std::vector<std::string> escSetup;  // keys that open something a lone Esc closes
    std::string escWhat;
    std::string undoKey, redoKey;  // empty: not measured
};

class Child {
public:
    Child(const Program& program, const fs::path& folder) {
        struct winsize size = {};
        size.ws_col = 80;
        size.ws_row = 25;
        started_ = Clock::now();
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0) _exit(127);
            setenv("TERM", program.term.c_str(), 1);
            unsetenv("COLORTERM");
            setenv("LANG", "C.UTF-8", 1);
            std::vector<char*> args;
            for (const std::string& a : program.argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }

    // Reads what arrives within `ms`; returns the bytes.
    std::string readFor(double ms) {
        std::string out;
        Clock::time_point end = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(ms * 1000));
        for (;;) {
            double left = std::chrono::duration<double, std::milli>(end - Clock::now()).count();
            if (left <= 0 || !readSome(out, left)) break;
        }
        return out;
    }
    // Reads until nothing arrives for `quietMs`; the time of the last byte is in *last.
    std::string readUntilQuiet(double quietMs, Clock::time_point* last, double limitMs = 5000) {
        std::string out;
        Clock::time_point start = Clock::now();
        *last = start;
        while (millisSince(start) < limitMs) {
            size_t before = out.size();
            if (!readSome(out, quietMs)) break;
            if (out.size() > before) *last = Clock::now();
        }
        return out;
    }
    // Reads until `marker` has arrived after `from` bytes of `out`, or the limit passes.
    bool readUntil(std::string& out, const std::string& marker, double limitMs,
                   Clock::time_point* at = nullptr) {
        Clock::time_point start = Clock::now();
        size_t from = out.size();
        while (out.find(marker, from) == std::string::npos) {
            double left = limitMs - millisSince(start);
            if (left <= 0 || !readSome(out, left)) return false;
        }
        if (at) *at = Clock::now();
        return true;
    }
    // Sends a key and times the first byte of the answer.
    double keyToFirstByte(const std::string& key, std::string& answer, double limitMs = 2000) {
        readFor(0);  // nothing stale counts
        Clock::time_point sent = Clock::now();
        send(key);
        if (!readSome(answer, limitMs)) return -1;
        return millisSince(sent);
    }
    void send(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) perror("write");
    }

    // CPU time in nanoseconds from the scheduler, finer than the clock ticks of /proc/pid/stat.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
        double nanos = 0;
        in >> nanos;
        return nanos / 1e9;
    }
    double peakMegabytes() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
        }
        return -1;
    }

private:
    // Waits up to `ms` for bytes and appends them; false when none came (or the child is gone).
    bool readSome(std::string& out, double ms) {
        struct pollfd p = {master_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(ms + 0.999));
        if (ready <= 0) return false;
        char buffer[65536];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        out.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    Clock::time_point started_;
};

struct Figures {
    double firstFrameMs, bytesPerGlyph, keyToByteMs, escMs, idleCpu, idleBytes, peakMb;
    double arrowMs = -2, undoMs = -2, redoMs = -2;  // -2: not measured
};

constexpr const char* FrameEnd = "\x1b[?2026l";

// Waits for the first complete frame; the time it took from the start.
double firstFrame(Child& child, const Program& program) {
    if (program.framed) {
        std::string out;
        Clock::time_point at;
        if (!child.readUntil(out, FrameEnd, 5000, &at)) return -1;
        return std::chrono::duration<double, std::milli>(at - child.started()).count();
    }
    Clock::time_point last;
    child.readUntilQuiet(150, &last);
    return std::chrono::duration<double, std::milli>(last - child.started()).count();
}

// The bytes of the answer to a key: tpedit's next frame, or nano's output until it goes quiet.
size_t answerBytes(Child& child, const Program& program, std::string& answer) {
    if (program.framed) {
        if (answer.find(FrameEnd) == std::string::npos) child.readUntil(answer, FrameEnd, 2000);
        size_t end = answer.find(FrameEnd);
        return end == std::string::npos ? answer.size() : end + strlen(FrameEnd);
    }
    Clock::time_point last;
    answer += child.readUntilQuiet(60, &last);
    return answer.size();
}

Figures measure(const Program& program, const fs::path& sample, int launches, int keys, double idleSeconds) {
    Figures f{};
    fs::path folder = fs::temp_directory_path() / ("tpedit-bench-" + std::to_string(getpid()));
    std::vector<double> starts, bytes, latencies, escs, arrows, undos, redos;
    for (int launch = 0; launch < launches; ++launch) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(sample, folder / "DEMO.NFO");
        Child child(program, folder);
        starts.push_back(firstFrame(child, program));
        if (launch != 0) continue;  // the rest once, on the first launch

        Clock::time_point last;
        child.readUntilQuiet(300, &last);
        for (int i = 0; i < keys; ++i) {
            std::string answer;
            std::string key(1, static_cast<char>('a' + i % 26));
            latencies.push_back(child.keyToFirstByte(key, answer));
            bytes.push_back(static_cast<double>(answerBytes(child, program, answer)));
            child.readUntilQuiet(30, &last);
        }
        // Each typed glyph is a step: undo them one by one, then redo them, each beside an arrow
        // that moves the cursor and back, so that both are timed in the same stretch.
        for (const std::string* step : {&program.undoKey, &program.redoKey}) {
            if (step->empty()) break;
            for (int i = 0; i < keys; ++i) {
                std::string answer;
                arrows.push_back(child.keyToFirstByte(i % 2 ? "\x1b[D" : "\x1b[C", answer));
                child.readUntilQuiet(30, &last);
                answer.clear();
                (step == &program.undoKey ? undos : redos).push_back(child.keyToFirstByte(*step, answer));
                child.readUntilQuiet(30, &last);
            }
        }
        for (int i = 0; i < 5; ++i) {
            for (const std::string& setup : program.escSetup) child.send(setup);
            child.readUntilQuiet(100, &last);
            std::string answer;
            escs.push_back(child.keyToFirstByte("\x1b", answer));
            child.readUntilQuiet(100, &last);
        }
        double cpuBefore = child.cpuSeconds();
        std::string idle = child.readFor(idleSeconds * 1000);
        f.idleCpu = child.cpuSeconds() - cpuBefore;
        f.idleBytes = static_cast<double>(idle.size());
        f.peakMb = child.peakMegabytes();
    }
    fs::remove_all(folder);
    f.firstFrameMs = median(starts);
    f.bytesPerGlyph = median(bytes);
    f.keyToByteMs = median(latencies);
    f.escMs = median(escs);
    if (!undos.empty()) {
        f.arrowMs = median(arrows);
        f.undoMs = median(undos);
        f.redoMs = median(redos);
    }
    return f;
}

std::string show(double value, const char* format) {
    if (value == -2) return "-";
    if (value < 0) return "no answer";
    char text[32];
    snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    double idleSeconds = argc > 1 ? atof(argv[1]) : 10;
    signal(SIGPIPE, SIG_IGN);
    // Ctrl+B marks a block at the cursor, which a lone Esc closes; F9 undoes, Shift+F9 redoes.
    auto tpedit = [](const char* name, const char* term) {
        return Program{name,       term,        {TPEDIT_BINARY, "DEMO"},
                       true,       {"\x02"},    "closes a block (Ctrl+B, then Esc)",
                       "\x1b[20~", "\x1b[20;2~"};
    };
    std::vector<Program> programs = {tpedit("tpedit", "xterm-256color"), tpedit("tpedit 16", "xterm")};
    bool nano = system("command -v nano >/dev/null 2>&1") == 0;
    // Ctrl+W opens nano's search prompt; Esc there waits for a second key.
    if (nano)
        programs.push_back({"nano",
                            "xterm-256color",
                            {"nano", "--ignorercfiles", "DEMO.NFO"},
                            false,
                            {"\x17"},
                            "at the search prompt (Ctrl+W, then Esc)",
                            "",
                            ""});
    std::vector<Figures> figures;
    for (const Program& p : programs) figures.push_back(measure(p, TPEDIT_SAMPLE, 7, 21, idleSeconds));

    printf("%-44s", "figure (median)");
    for (const Program& p : programs) printf(" %12s", p.name.c_str());
    printf(" %10s\n", "target");
    struct Row {
        const char* label;
        std::function<double(const Figures&)> get;
        const char* format;
        const char* target;
    };
    std::string idleLabel = "idle " + show(idleSeconds, "%.0f") + " s: CPU seconds";
    std::string idleBytesLabel = "idle " + show(idleSeconds, "%.0f") + " s: bytes written";
    const Row rows[] = {
        {"first complete frame, ms", [](const Figures& f) { return f.firstFrameMs; }, "%.2f", "<= 10"},
        {"bytes written per typed glyph", [](const Figures& f) { return f.bytesPerGlyph; }, "%.0f",
         "<= 64, 56"},
        {"key to first byte, ms", [](const Figures& f) { return f.keyToByteMs; }, "%.3f", "<= 0.3"},
        {"lone Esc to first byte, ms", [](const Figures& f) { return f.escMs; }, "%.3f", "<= 1"},
        {"arrow (beside undo, redo) to first byte, ms", [](const Figures& f) { return f.arrowMs; }, "%.3f",
         ""},
        {"undo (F9) to first byte, ms", [](const Figures& f) { return f.undoMs; }, "%.3f", ""},
        {"redo (Shift+F9) to first byte, ms", [](const Figures& f) { return f.redoMs; }, "%.3f", ""},
        {"undo / arrow", [](const Figures& f) { return f.undoMs < 0 ? f.undoMs : f.undoMs / f.arrowMs; },
         "%.2f", "<= 1.15"},
        {"redo / arrow", [](const Figures& f) { return f.redoMs < 0 ? f.redoMs : f.redoMs / f.arrowMs; },
         "%.2f", "<= 1.15"},
        {idleLabel.c_str(), [](const Figures& f) { return f.idleCpu; }, "%.3f", "<= 0.01"},
        {idleBytesLabel.c_str(), [](const Figures& f) { return f.idleBytes; }, "%.0f", ""},
        {"peak resident memory, MB", [](const Figures& f) { return f.peakMb; }, "%.2f", "<= 4"},
    };
    for (const Row& row : rows) {
        printf("%-44s", row.label);
        for (const Figures& f : figures) printf(" %12s", show(row.get(f), row.format).c_str());
        printf(" %10s\n", row.target);
    }
    printf("\nlone Esc: tpedit %s", programs[0].escWhat.c_str());
    if (nano) printf("; nano %s", programs.back().escWhat.c_str());
    printf(".\n");
    printf(
        "tpedit runs with 256 colours (TERM=xterm-256color), tpedit 16 with the 16 (TERM=xterm);\n"
        "a typed glyph's bytes: at most 64 with 256 colours, at most 56 with 16, durdraw's figure\n"
        "with 16 colours (durdraw is in neither Debian nor npm, so it does not run here).\n");
    if (!nano) printf("nano is not installed: no baseline.\n");
    return 0;
}

// The terminal is given back in its normal mode on every way out of the editor:
// a normal end, Ctrl+C at the name prompt, SIGTERM, SIGHUP and SIGSEGV. Each
// case runs tpedit in a tmux pane of its own and then reads the pane's line
// discipline, tmux's view of its modes, and every byte tpedit wrote.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "support/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string shellQuote(const std::string &text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits up to five seconds for `done`.
template <typename Done> bool eventually(Done done) {
  for (int tries = 0; tries < 250; ++tries) {
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

struct WayOut {
  const char *name;
  bool withFile;    // started on a title file, else at the name prompt
  const char *keys; // tmux key names sent once the editor shows, or null
  int signal;       // sent to tpedit once it shows, or 0
  const char
      *status; // the shell's $? afterwards, or null where it means nothing
};

void PrintTo(const WayOut &way, std::ostream *out) { *out << way.name; }

// The modes a program may switch on, as the escape sequences that switch them:
// each must be off again by the end of what tpedit wrote.
struct ModeState {
  std::map<int, bool> privateModes; // CSI ? n h / l
  int kittyPushes = 0;              // CSI > flags u pushes, CSI < n u pops
};

ModeState modesAtEnd(const std::string &out) {
  ModeState state;
  for (size_t i = 0; i + 2 < out.size(); ++i) {
    if (out[i] != '\x1b' || out[i + 1] != '[')
      continue;
    size_t end = i + 2;
    while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E))
      ++end;
    if (end >= out.size())
      break;
    std::string body = out.substr(i + 2, end - i - 2);
    char final = out[end];
    if (!body.empty() && body[0] == '?' && (final == 'h' || final == 'l')) {
      std::stringstream fields(body.substr(1));
      std::string field;
      while (std::getline(fields, field, ';'))
        state.privateModes[atoi(field.c_str())] = final == 'h';
    } else if (final == 'u' && !body.empty() && body[0] == '>') {
      ++state.kittyPushes;
    } else if (final == 'u' && !body.empty() && body[0] == '<') {
      state.kittyPushes -= body.size() > 1 ? atoi(body.c_str() + 1) : 1;
    }
    i = end;
  }
  return state;
}

class TerminalRestoreTest : public ::testing::TestWithParam<WayOut> {
protected:
  void SetUp() override {
    ASSERT_EQ(system("command -v tmux >/dev/null"), 0)
        << "tmux is needed (scripts/packages)";
    std::string pattern =
        (fs::temp_directory_path() / "tpedit-restore-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    socket_ = "tpedit-restore-" + std::to_string(getpid());
    auto page = testing_support::makePage('o', 0x1E, 100);
    std::ofstream(folder_ / "TITLE.NFO", std::ios::binary)
        .write(reinterpret_cast<const char *>(page.data()),
               static_cast<std::streamsize>(page.size()));
    std::ofstream(folder_ / "tmux.conf")
        << "set -s escape-time 0\nset -g status off\n"
        << "set -g default-terminal screen\n";
  }
  void TearDown() override {
    if (HasFailure())
      fprintf(stderr, "pane at the failure:\n%s\n",
              tmux("capture-pane -p -t 0").c_str());
    tmux("kill-server");
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string tmux(const std::string &arguments) const {
    std::string out;
    if (FILE *pipe = popen(
            ("tmux -L " + socket_ + " " + arguments + " 2>/dev/null").c_str(),
            "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }
  std::string format(const std::string &names) const {
    std::string out = tmux("display-message -p -t 0 " + shellQuote(names));
    while (!out.empty() && out.back() == '\n')
      out.pop_back();
    return out;
  }
  bool showing(const std::string &text) const {
    return tmux("capture-pane -p -t 0").find(text) != std::string::npos;
  }

  // The pane's shell records the line discipline before and after tpedit and
  // its exit status, then keeps the pane alive so that tmux still reports its
  // modes; it waits for "go" so that every byte tpedit writes is piped to a
  // file.
  void start(const WayOut &way) {
    std::string script = "ulimit -c 0; stty -g >before; while [ ! -e go ]; do "
                         "sleep 0.02; done; " +
                         shellQuote(TPEDIT_BINARY) +
                         (way.withFile ? " title" : "") +
                         "; echo $? >status; stty -g >after; stty -a >modes; "
                         "touch ended; exec sleep 600";
    tmux("-f " + shellQuote((folder_ / "tmux.conf").string()) +
         " new-session -d -x 80 -y 25 -c " + shellQuote(folder_.string()) +
         " " + shellQuote("sh -c " + shellQuote(script)));
    ASSERT_TRUE(eventually([&] { return fs::exists(folder_ / "before"); }))
        << "the pane's shell did not start";
    tmux("pipe-pane -o -t 0 " +
         shellQuote("cat >>" + shellQuote((folder_ / "written").string())));
    std::ofstream(folder_ / "go");
  }

  fs::path folder_;
  std::string socket_;
};

TEST_P(TerminalRestoreTest, LeavesTheTerminalAsItFoundIt) {
  const WayOut &way = GetParam();
  start(way);
  const char *ready =
      way.withFile ? "Pelko Title Page Editor" : "Enter Corvanet name:";
  ASSERT_TRUE(eventually([&] { return showing(ready); }))
      << "tpedit did not show " << ready;
  ASSERT_EQ(format("#{alternate_on}"), "1")
      << "the editor runs on the alternate screen";
  if (way.keys)
    tmux(std::string("send-keys -t 0 ") + way.keys);
  if (way.signal) {
    std::string shell = format("#{pane_pid}");
    int pid =
        atoi(slurp("/proc/" + shell + "/task/" + shell + "/children").c_str());
    ASSERT_GT(pid, 0) << "no tpedit under the pane's shell " << shell;
    ASSERT_EQ(kill(pid, way.signal), 0);
  }
  ASSERT_TRUE(eventually([&] { return fs::exists(folder_ / "ended"); }))
      << "tpedit did not end";

  if (way.status) {
    EXPECT_EQ(slurp(folder_ / "status"), std::string(way.status) + "\n");
  }
  EXPECT_EQ(slurp(folder_ / "after"), slurp(folder_ / "before"))
      << "the line discipline was not restored";
  std::set<std::string> modes;
  std::stringstream words(slurp(folder_ / "modes"));
  for (std::string word; words >> word;)
    modes.insert(word);
  for (const char *mode : {"echo", "icanon", "isig", "icrnl", "opost"}) {
    EXPECT_TRUE(modes.count(mode)) << "stty -a does not show " << mode << " on";
  }
  EXPECT_EQ(format("#{alternate_on} "
                   "#{mouse_any_flag}#{mouse_all_flag}#{mouse_button_flag}"
                   "#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_utf8_flag} "
                   "#{cursor_flag}"),
            "0 000000 1")
      << "alternate screen, mouse reporting and the cursor as tmux sees them";

  std::string written = slurp(folder_ / "written");
  ASSERT_FALSE(written.empty()) << "nothing tpedit wrote reached the pipe";
  ModeState end = modesAtEnd(written);
  for (int mode :
       {1049, 1047, 47, 1000, 1002, 1003, 1005, 1006, 1015, 1016, 2004, 1004}) {
    EXPECT_FALSE(end.privateModes[mode]) << "mode ?" << mode << " left on";
  }
  EXPECT_LE(end.kittyPushes, 0) << "kitty keyboard flags left pushed";
  EXPECT_TRUE(end.privateModes.count(25) == 0 || end.privateModes[25])
      << "the cursor left hidden";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOut, TerminalRestoreTest,
    ::testing::Values(WayOut{"NormalEnd", true, "Escape", 0, "0"},
                      WayOut{"CtrlCAtTheNamePrompt", false, "C-c", 0, nullptr},
                      WayOut{"Sigterm", true, nullptr, SIGTERM, "143"},
                      WayOut{"Sighup", true, nullptr, SIGHUP, "129"},
                      WayOut{"Sigsegv", true, nullptr, SIGSEGV, "139"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

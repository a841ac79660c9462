// Records the frames the editor presents, so that a test sees the messages flashed on row 24
// and the beeps around them, which are gone again by the time the run returns. It must go
// before its host does.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"

namespace testing_support {

class MessageLog {
public:
    explicit MessageLog(scripted::ScriptedHost& h) : host_(h) {
        h.onPresent([this](const pc::Frame& frame) { frames_.push_back(frame); });
    }
    ~MessageLog() { host_.onPresent({}); }

    // The texts of the frames whose row 24 is wholly in attribute 4, trailing blanks dropped.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (size_t i = 0; i < frames_.size(); ++i) {
            if (isMessage(frames_[i])) texts.push_back(text(frames_[i]));
        }
        return texts;
    }

    // Each message frame changes row 24 only, and shows the text then blanks, all in attribute 4.
    void expectMessagesTouchOnlyRow24() const {
        for (size_t i = 1; i < frames_.size(); ++i) {
            if (!isMessage(frames_[i])) continue;
            for (int cell = 0; cell < 24 * pc::ScreenColumns; ++cell) {
                ASSERT_EQ(frames_[i].cells[cell], frames_[i - 1].cells[cell])
                    << "message frame changed cell " << cell % 80 << ", " << cell / 80;
            }
        }
    }

    void clear() { frames_.clear(); }
    const std::vector<pc::Frame>& frames() const { return frames_; }

private:
    static const uint16_t* row24(const pc::Frame& frame) { return &frame.cells[24 * pc::ScreenColumns]; }
    static bool isMessage(const pc::Frame& frame) {
        for (int c = 0; c < pc::ScreenColumns; ++c) {
            if (row24(frame)[c] >> 8 != 4) return false;
        }
        return true;
    }
    static std::string text(const pc::Frame& frame) {
        std::string out;
        for (int c = 0; c < pc::ScreenColumns; ++c) out += static_cast<char>(row24(frame)[c] & 0xFF);
        return out.substr(0, out.find_last_not_of(' ') + 1);
    }

    scripted::ScriptedHost& host_;
    std::vector<pc::Frame> frames_;
};

// The tones of a file error: a one-tick beep and at once flashMessage's two-tick beep, both at
// the divisor 300.
inline void expectErrorBeeps(const std::vector<scripted::Tone>& tones, size_t from = 0) {
    ASSERT_GE(tones.size(), from + 2);
    EXPECT_EQ(tones[from].hertz, 1193182u / 300);
    EXPECT_EQ(tones[from].ticks(), 1u);
    EXPECT_EQ(tones[from + 1].hertz, 1193182u / 300);
    EXPECT_EQ(tones[from + 1].ticks(), 2u);
}

}  // namespace testing_support

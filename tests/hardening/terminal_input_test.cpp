// Terminal input the decoder fuzz target found mishandled, each pinned by its shortest bytes.
#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/decoder.h"

namespace {

bool typed(const pc::InputQueue& events, char ch) {
    for (const pc::InputEvent& e : events) {
        if (e.kind == pc::InputEvent::Key && (e.code & 0xFF) == static_cast<uint8_t>(ch)) return true;
    }
    return false;
}

// A sequence too long to be one the decoder knows is skipped up to its final byte; when that
// byte never comes, the pause that ends waiting must end the skipping too, or the next key
// typed would be taken for the final byte.
TEST(TerminalInputTest, AKeyAfterAnOverlongSequenceThatNeverEndedIsTyped) {
    for (bool kitty : {false, true}) {
        SCOPED_TRACE(kitty ? "kitty keys" : "legacy keys");
        term::Decoder decoder;
        decoder.setKittyKeys(kitty);
        pc::InputQueue events;
        decoder.feed("\x1b[" + std::string(100, ':'), events);
        decoder.flush(events);
        events.clear();
        decoder.feed("q", events);
        EXPECT_TRUE(typed(events, 'q'));
    }
}

}  // namespace

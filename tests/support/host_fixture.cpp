/*
 * Runs the core's input code on a scripted host without the whole editor. makeHost comes first,
 * readEvents then installs the reading loop, and run plays the queued input and returns the codes
 * gathered in seen.
 */
#include "support/host_fixture.h"

#include <stdio.h>

#include <iostream>


namespace testing_support {

std::string hex(const std::vector<KeyCode>& codes) {
    std::string out;
    for (KeyCode code : codes) {
        char text[8];
        snprintf(text, sizeof text, "%04X ", code);
        out += text;
    }
    return out;
}

void HostTest::TearDown() {
    if (HasFailure() && host_) {
        std::vector<KeyCode> codes;
        for (const SeenEvent& event : seen) codes.push_back(event.code);
        std::cout << "events seen: " << hex(codes) << "\n" << host_->dump();
    }
    host_.reset();
}

scripted::ScriptedHost& HostTest::makeHost(scripted::Options options) {
    // The old host goes first, since its loop uses the state and the list cleared next.
    host_.reset();
    resetEditorState();
    seen.clear();
    host_ = std::make_unique<scripted::ScriptedHost>(options);
    return *host_;
}

void HostTest::readEvents(uint16_t mask, std::function<void(KeyCode)> handler) {
    // The loop has no exit of its own; mask and handler are copied because it outlives this call.
    host_->startFunction([this, mask, handler] {
        for (;;) {
            KeyCode code = readEvent(mask);
            // Recorded before the handler runs, so the entry holds the state as the event left it.
            seen.push_back({code, state.mouseCol, state.mouseRow, shiftFlags(),
                            host_->machine().pointerShown(), state.buttonLatch, state.motionX,
                            state.motionY});
            if (handler) handler(code);
        }
    });
}

std::vector<KeyCode> HostTest::run() {
    host_->run();
    std::vector<KeyCode> codes;
    for (const SeenEvent& event : seen) codes.push_back(event.code);
    return codes;
}

}  // namespace testing_support

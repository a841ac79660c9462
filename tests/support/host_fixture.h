// A test fixture over a bare scripted host: the core's primitives called on the test thread or,
// where they wait for input, in a loop on the editor's thread; the screen printed on failure.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "input/input.h"

namespace testing_support {

// One event as readEvent returned it, with what the program could see at that moment.
struct SeenEvent {
    KeyCode code;
    int16_t mouseCol, mouseRow;
    uint8_t shiftFlags;
    bool pointerShown;
    uint8_t buttonLatch;
    int16_t motionX, motionY;
};

class HostTest : public ::testing::Test {
protected:
    void TearDown() override;  // prints the screen and the events seen when the test failed

    // A fresh host, its machine installed, and the editor state reset.
    scripted::ScriptedHost& makeHost(scripted::Options options = {});
    scripted::ScriptedHost& host() { return *host_; }

    // Calls readEvent (mask) over and over on the editor's thread, keeping each event in `seen`;
    // `handler`, when given, runs after each event as the program's handling of it.
    void readEvents(uint16_t mask, std::function<void(KeyCode)> handler = {});
    // Plays the queued actions and gives the codes of all events seen so far.
    std::vector<KeyCode> run();

    std::vector<SeenEvent> seen;

private:
    std::unique_ptr<scripted::ScriptedHost> host_;
};

std::string hex(const std::vector<KeyCode>& codes);

}  // namespace testing_support

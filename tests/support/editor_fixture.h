// A test fixture that runs the editor on the scripted host over real files in a fresh folder.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panes/panes.h"
#include "hosts/scripted/scripted_host.h"
#include "input/input.h"

namespace testing_support {

using Bytes = std::vector<uint8_t>;

// A page of 1224 bytes where every cell is (glyph, attribute), followed by `tail` bytes.
Bytes makePage(uint8_t glyph = ' ', uint8_t attribute = 0x07, size_t tail = 0);
// Sets the page cell at screen (column, row) in a page image.
void setPageCell(Bytes& page, int column, int row, uint8_t glyph, uint8_t attribute);

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;  // prints the screen when the test failed

    std::filesystem::path path(const std::string& name) const { return folder_ / name; }
    void writeFile(const std::string& name, const Bytes& bytes) const;
    Bytes readFile(const std::string& name) const;

    // Starts the editor with `arguments` and runs it until it waits for input; `beforeRun`
    // gets the host first (to watch the start-up).
    scripted::ScriptedHost& start(const std::vector<std::string>& arguments, scripted::Options options = {},
                                  const std::function<void(scripted::ScriptedHost&)>& beforeRun = {});
    // Writes `page` as title.nfo and starts the editor on "title".
    scripted::ScriptedHost& startOn(const Bytes& page, scripted::Options options = {});
    scripted::ScriptedHost& host() { return *host_; }

    // Shorthands for the running host.
    void keys(std::initializer_list<uint16_t> codes);
    void type(const std::string& text);
    // Presses (and, unless `hold`, releases) the left or right button at a cell.
    void click(int column, int row, uint8_t button = pc::ButtonLeft);
    Cell cell(int column, int row) const { return host_->cell(column, row); }
    std::string row(int row, int column = 0, int width = 80) const {
        return host_->rowText(row, column, width);
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<scripted::ScriptedHost> host_;
};

}  // namespace testing_support

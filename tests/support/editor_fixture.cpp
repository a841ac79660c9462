/*
 * Builds page images in memory and runs the editor on them through real files in a temporary
 * folder. SetUp makes the folder, start points a new scripted host at it, and the input shorthands
 * queue actions on that host and then run it. A start has to come before keys, type or click,
 * because host_ is empty until then.
 */
#include "support/editor_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace testing_support {

Bytes makePage(uint8_t glyph, uint8_t attribute, size_t tail) {
    Bytes page(PageImageSize + tail);
    for (int i = 0; i < PageImageSize; i += 2) {
        page[i] = glyph;
        page[i + 1] = attribute;
    }
    // The tail runs 1, 8, 15 and so on modulo 256, repeating after 256 bytes, so a save that
    // shifts or overwrites it shows up in a comparison.
    for (size_t i = 0; i < tail; ++i) page[PageImageSize + i] = static_cast<uint8_t>(i * 7 + 1);
    return page;
}

void setPageCell(Bytes& page, int column, int row, uint8_t glyph, uint8_t attribute) {
    // Two bytes per cell, row by row from the edit area's corner: (43, 3) gives 0 and (76, 20)
    // gives 17 * 68 + 33 * 2 = 1222, the last pair. Cells outside the area are not caught here.
    size_t at = static_cast<size_t>((row - EditArea.top) * PageColumns * 2 + (column - EditArea.left) * 2);
    page[at] = glyph;
    page[at + 1] = attribute;
}

void EditorTest::SetUp() {
    // mkdtemp writes the folder's name over the X's, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "tpedit-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    folder_ = made;
}

void EditorTest::TearDown() {
    // The dump needs the host, so it comes before the reset.
    if (HasFailure() && host_) std::cout << host_->dump();
    host_.reset();
    // With an error code, a removal that fails does not throw out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void EditorTest::writeFile(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes EditorTest::readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

scripted::ScriptedHost& EditorTest::start(const std::vector<std::string>& arguments,
                                          scripted::Options options,
                                          const std::function<void(scripted::ScriptedHost&)>& beforeRun) {
    // The previous host is gone before the next is built, so a test may start several times.
    host_.reset();
    options.directory = folder_.string();
    host_ = std::make_unique<scripted::ScriptedHost>(options);
    if (beforeRun) beforeRun(*host_);
    host_->start(arguments);
    return *host_;
}

scripted::ScriptedHost& EditorTest::startOn(const Bytes& page, scripted::Options options) {
    writeFile("title.nfo", page);
    return start({"title"}, options);
}

void EditorTest::keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t code : codes) host_->key(code);
    host_->run();
}

void EditorTest::type(const std::string& text) {
    host_->text(text);
    host_->run();
}

void EditorTest::click(int column, int row, uint8_t button) {
    host_->moveTo(column, row);
    host_->press(button);
    host_->release(button);
    host_->run();
}

}  // namespace testing_support

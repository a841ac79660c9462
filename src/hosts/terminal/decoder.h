// Turns what a terminal sends (legacy xterm and tmux keys, the kitty keyboard protocol, SGR
// mouse reports, bracketed paste, replies to our queries) into the PC's input events.
#pragma once
#include <stdint.h>

#include <string>
#include <string_view>

#include "hosts/terminal/keymeaning.h"
#include "hosts/typedtext.h"
#include "pc/host.h"

namespace term {

struct CsiParams;

// What the terminal said about itself; the host acts on these after each feed.
struct Replies {
    int kittyFlags = -1;                // the last `CSI ? flags u`, or -1
    int kittyReplies = 0;               // how many of those came
    bool primaryAttributes = false;     // the answer to DA1 came
    int pixelMouseMode = -1;            // DECRQM answer for 1016: 0 not recognized, 1 set, 2 reset, ...
    int cellWidth = 0, cellHeight = 0;  // `CSI 6 ; h ; w t`
};

class Decoder {
public:
    // Where the 80 x 25 screen's top left cell sits in the terminal, 0-based, and the screen row
    // the terminal leaves out (-1: none), below which terminal rows are one screen row up.
    void setOrigin(int column, int row, int rowLeftOut = -1) {
        originColumn_ = column;
        originRow_ = row;
        rowLeftOut_ = rowLeftOut;
    }
    // See KeyMeaning.
    void setKittyKeys(bool on) { keys_.setKittyKeys(on); }
    bool kittyKeys() const { return keys_.kittyKeys(); }
    // Mouse reports in pixels (SGR-Pixels) with this cell size, in a terminal of this many
    // cells; 0 for cells. A report beyond the terminal's pixels shows they were not pixels.
    void setPixelMouse(int cellWidth, int cellHeight, int columns = 0, int rows = 0) {
        cellWidth_ = cellWidth;
        cellHeight_ = cellHeight;
        pixelsWide_ = cellWidth * columns;
        pixelsHigh_ = cellHeight * rows;
        lastX_ = lastY_ = -1;
    }
    bool pixelMouse() const { return cellWidth_ > 0; }

    // Decodes the bytes of one read. What ends in an unfinished sequence is kept for the next
    // read, except a lone Esc that arrives alone: that is the Esc key at once.
    void feed(std::string_view bytes, pc::InputQueue& out);
    // An unfinished sequence is waiting for the rest of it.
    bool pending() const { return !pending_.empty(); }
    // No more of the unfinished sequence came in time: Esc alone is the Esc key, Esc and one
    // byte are Alt and that key, anything longer is dropped.
    void flush(pc::InputQueue& out);
    // The terminal lost the focus: whatever was held down is let go.
    void releaseAll(pc::InputQueue& out);

    Replies& replies() { return replies_; }

private:
    size_t parse(const std::string& in, size_t at, pc::InputQueue& out);
    size_t parseCsi(const std::string& in, size_t at, pc::InputQueue& out);
    size_t parseSs3(const std::string& in, size_t at, pc::InputQueue& out);
    size_t parseString(const std::string& in, size_t at);
    size_t parsePaste(const std::string& in, size_t at, pc::InputQueue& out);
    void endPaste(pc::InputQueue& out);
    void csiKey(char final, const CsiParams& p, pc::InputQueue& out);
    void mouse(const CsiParams& p, bool release, pc::InputQueue& out);

    std::string pending_;
    bool pasting_ = false;
    hosts::PasteTyper paste_;
    bool skipping_ = false;  // inside an overlong sequence, up to its final byte
    int originColumn_ = 0, originRow_ = 0, rowLeftOut_ = -1;
    int cellWidth_ = 0, cellHeight_ = 0;
    int pixelsWide_ = 0, pixelsHigh_ = 0;  // 0: not known
    int lastX_ = -1, lastY_ = -1;          // virtual screen units; -1 before the first report
    uint8_t buttons_ = 0;
    KeyMeaning keys_;
    Replies replies_;
};

}  // namespace term

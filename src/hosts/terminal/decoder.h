// Turns what a terminal sends (legacy xterm and tmux keys, the kitty keyboard protocol, SGR
// mouse reports, bracketed paste, replies to our queries) into the PC's input events.
#pragma once
#include <stdint.h>

#include <string>
#include <string_view>

#include "pc/host.h"

namespace term {

struct DecodedKey;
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
    // Where the 80 x 25 screen's top left cell sits in the terminal, 0-based.
    void setOrigin(int column, int row) {
        originColumn_ = column;
        originRow_ = row;
    }
    // The kitty protocol reports every key press and release: the flag byte follows them,
    // instead of the modifiers that come with a key being held only while that key is taken.
    void setKittyKeys(bool on) { kittyKeys_ = on; }
    bool kittyKeys() const { return kittyKeys_; }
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
    size_t parseUtf8(const std::string& in, size_t at, char32_t* codePoint);
    size_t parsePaste(const std::string& in, size_t at, pc::InputQueue& out);
    void pasteKey(uint16_t code, pc::InputQueue& out);
    void csiKey(char final, const CsiParams& p, pc::InputQueue& out);
    void mouse(const CsiParams& p, bool release, pc::InputQueue& out);
    // Keys with the modifiers the terminal sent with them (`mods`: 1 Shift, 2 Alt, 4 Ctrl, then
    // the lock bits) and kitty's event type (1 press, 2 repeat, 3 release).
    void byteKey(uint8_t ch, int mods, pc::InputQueue& out);
    void textKeyEvent(char32_t codePoint, int mods, pc::InputQueue& out);
    void keyCodeEvent(uint32_t code, uint32_t base, int mods, int event, uint32_t text, pc::InputQueue& out);
    void namedKeyEvent(const DecodedKey& key, int mods, int event, pc::InputQueue& out);
    void modifiedKey(const DecodedKey& key, int mods, pc::InputQueue& out);
    void modifierKey(uint32_t code, int event, pc::InputQueue& out);
    void syncFlags(pc::InputQueue& out);
    uint8_t heldFlags() const;

    std::string pending_;
    bool pasting_ = false;
    bool pasteBegins_ = false;  // the paste has typed nothing yet
    bool pasteCr_ = false;      // the paste's last character was a CR
    bool skipping_ = false;     // inside an overlong sequence, up to its final byte
    bool kittyKeys_ = false;
    int originColumn_ = 0, originRow_ = 0;
    int cellWidth_ = 0, cellHeight_ = 0;
    int pixelsWide_ = 0, pixelsHigh_ = 0;  // 0: not known
    int lastX_ = -1, lastY_ = -1;          // virtual screen units; -1 before the first report
    uint8_t buttons_ = 0;
    // Held keys under the kitty protocol.
    bool leftShift_ = false, rightShift_ = false, leftCtrl_ = false, rightCtrl_ = false;
    bool leftAlt_ = false, rightAlt_ = false;
    uint8_t locks_ = 0;      // the lock bits of the flag byte as we last set them
    uint8_t sentFlags_ = 0;  // the held bits of the flag byte as we last set them
    Replies replies_;
};

}  // namespace term

// Fuzzed terminal input: random bytes, cut into random reads, go through the terminal host's
// decoder. Every key must be a code the PC keyboard can make, every event well formed, and
// after a broken sequence and a pause the decoder must take the next key as typed.
#include <stdint.h>

#include <set>
#include <string>

#include "fuzz_support.h"
#include "hosts/terminal/decoder.h"
#include "pc/host.h"
#include "pc/keyboard.h"

namespace {

using fuzzing::fail;

// The key codes the BIOS tables make under every combination of Shift, Ctrl, Alt and Num Lock,
// and the codes of glyphs no key carries (typed from Unicode or pasted).
std::set<uint16_t> biosCodes() {
    std::set<uint16_t> codes;
    for (int bits = 0; bits < 16; ++bits) {
        pc::Modifiers m;
        m.shift = bits & 1;
        m.ctrl = bits & 2;
        m.alt = bits & 4;
        m.numLock = bits & 8;
        for (int key = 0; key <= static_cast<int>(pc::NamedKey::PadStar); ++key) {
            codes.insert(pc::namedKeyCode(static_cast<pc::NamedKey>(key), m));
        }
        for (int ch = 1; ch < 0x80; ++ch) codes.insert(pc::modifiedAsciiCode(static_cast<uint8_t>(ch), m));
    }
    for (int ch = 1; ch < 0x80; ++ch) {
        pc::KeyStroke stroke;
        if (pc::asciiKeyStroke(static_cast<uint8_t>(ch), &stroke)) codes.insert(stroke.code);
    }
    for (int ch = 1; ch < 0x100; ++ch) codes.insert(pc::glyphKeyCode(static_cast<uint8_t>(ch)));
    codes.erase(0);
    return codes;
}

const std::set<uint16_t>& validCodes() {
    static const std::set<uint16_t> codes = biosCodes();
    return codes;
}

std::string hex(const std::string& bytes) {
    std::string out;
    char word[4];
    for (unsigned char c : bytes) {
        snprintf(word, sizeof word, "%02X ", c);
        out += word;
    }
    return out;
}

void checkEvents(const pc::InputQueue& events, const std::string& input) {
    constexpr uint8_t flagBits = 0xFF;
    for (const pc::InputEvent& e : events) {
        char what[96];
        switch (e.kind) {
            case pc::InputEvent::Key:
                if (!validCodes().count(e.code)) {
                    snprintf(what, sizeof what, "key %04X is no BIOS code", e.code);
                    fail(what + std::string(" after ") + hex(input));
                }
                break;
            case pc::InputEvent::Flags:
            case pc::InputEvent::ToggleFlags:
                if ((e.mask & flagBits) != e.mask) fail("flag event with unknown bits after " + hex(input));
                break;
            case pc::InputEvent::Pointer:
                if (e.x < 0 || e.x > 639 || e.y < 0 || e.y > 199) {
                    snprintf(what, sizeof what, "pointer at (%d, %d) off the screen", e.x, e.y);
                    fail(what + std::string(" after ") + hex(input));
                }
                break;
            case pc::InputEvent::Buttons:
                if ((e.value & ~7) != 0) fail("unknown buttons after " + hex(input));
                break;
            case pc::InputEvent::Reading:
                // Recorded readings come from a replayed session, never from a terminal.
                fail("a recorded mouse reading after " + hex(input));
                break;
            case pc::InputEvent::PasteBegins:
            case pc::InputEvent::PasteEnds: break;
        }
    }
}

}  // namespace

// The first byte picks the protocol and where the screen sits; then each read is a length byte
// and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    term::Decoder decoder;
    decoder.setKittyKeys(data[0] & 1);
    decoder.setOrigin((data[0] >> 1) & 7, (data[0] >> 4) & 7);
    if (data[0] & 0x80) decoder.setPixelMouse(9, 18);
    pc::InputQueue events;
    std::string fed;
    size_t at = 1;
    while (at < size) {
        size_t asked = data[at] % 32 + 1;
        ++at;
        size_t length = std::min(asked, size - at);
        std::string read(reinterpret_cast<const char*>(data + at), length);
        at += length;
        decoder.feed(read, events);
        fed += read;
        checkEvents(events, fed);
        events.clear();
    }
    // The rest of a sequence never came: after the pause, and with every key let go, the next
    // key is the key typed (in either case: a Caps Lock may have come).
    decoder.flush(events);
    decoder.releaseAll(events);
    if (decoder.pending()) fail("still waiting after a flush, after " + hex(fed));
    checkEvents(events, fed);
    events.clear();
    decoder.feed("q", events);
    checkEvents(events, fed + "q");
    bool typed = false;
    for (const pc::InputEvent& e : events)
        typed |= e.kind == pc::InputEvent::Key && ((e.code & 0xFF) == 'q' || (e.code & 0xFF) == 'Q');
    if (!typed) fail("the key after a broken sequence was lost: " + hex(fed));
    fuzzing::countActions(1);
    return 0;
}

// The terminal decoder's byte grammar: one pass over the bytes, a sequence at a time, with the
// unfinished end of a read kept for the next. What the keys found mean is keymeaning.cpp's.
#include "hosts/terminal/decoder.h"

#include <algorithm>

#include "text/cp437.h"

namespace term {

// Parameters of a CSI sequence: fields split by ';', each with sub-fields split by ':'.
struct CsiParams {
    static constexpr int MaxFields = 8, MaxSub = 4;
    uint32_t value[MaxFields][MaxSub] = {};
    bool given[MaxFields][MaxSub] = {};
    int count = 0;
    uint32_t at(int field, int sub = 0, uint32_t fallback = 0) const {
        return field < count && given[field][sub] ? value[field][sub] : fallback;
    }
};

namespace {

using pc::InputEvent;

constexpr char Esc = 0x1B;
constexpr size_t MaxSequence = 64;  // longer is not a sequence we know: dropped

CsiParams parseParams(std::string_view text) {
    CsiParams p;
    int field = 0, sub = 0;
    p.count = 1;
    for (char c : text) {
        if (c == ';') {
            if (++field >= CsiParams::MaxFields) break;
            p.count = field + 1;
            sub = 0;
        } else if (c == ':') {
            if (++sub >= CsiParams::MaxSub) sub = CsiParams::MaxSub - 1;
        } else if (c >= '0' && c <= '9') {
            uint32_t& v = p.value[field][sub];
            v = std::min<uint32_t>(v * 10 + static_cast<uint32_t>(c - '0'), 10000000);
            p.given[field][sub] = true;
        }
    }
    return p;
}

}  // namespace

void Decoder::feed(std::string_view bytes, pc::InputQueue& out) {
    bool alone = bytes.size() == 1 && bytes[0] == Esc && pending_.empty();
    if (alone && pasting_) {
        // A paste whose end never came: the user pressing Esc is heard all the same.
        endPaste(out);
        keys_.byteKey(Esc, 0, out);
        return;
    }
    pending_.append(bytes);
    size_t at = 0;
    while (at < pending_.size()) {
        size_t used = parse(pending_, at, out);
        if (used == 0) break;
        at += used;
    }
    pending_.erase(0, at);
    if (alone && pending_.size() == 1) flush(out);
}

void Decoder::flush(pc::InputQueue& out) {
    skipping_ = false;  // an overlong sequence that never ended must not eat the next key
    if (pending_.empty()) return;
    if (pasting_) {
        pending_.clear();  // a character or an end cut short
        return;
    }
    if (pending_[0] == Esc && pending_.size() == 1) {
        keys_.byteKey(Esc, 0, out);
    } else if (pending_[0] == Esc && pending_.size() == 2) {
        keys_.byteKey(static_cast<uint8_t>(pending_[1]), ModAlt, out);
    }
    pending_.clear();
}

size_t Decoder::parse(const std::string& in, size_t at, pc::InputQueue& out) {
    if (pasting_) return parsePaste(in, at, out);
    if (skipping_) {
        uint8_t c = static_cast<uint8_t>(in[at]);
        if (c >= 0x40 && c <= 0x7E) skipping_ = false;
        if (c < 0x20) {
            skipping_ = false;
            return parse(in, at, out);
        }
        return 1;
    }
    uint8_t c = static_cast<uint8_t>(in[at]);
    if (c != Esc) {
        if (c < 0x80) {
            keys_.byteKey(c, 0, out);
            return 1;
        }
        char32_t codePoint;
        size_t used = text::readUtf8(in, at, &codePoint);
        if (used != 0 && codePoint != 0) keys_.textKey(codePoint, 0, out);
        return used;
    }
    if (at + 1 >= in.size()) return 0;
    uint8_t next = static_cast<uint8_t>(in[at + 1]);
    switch (next) {
        case '[': return parseCsi(in, at, out);
        case 'O': return parseSs3(in, at, out);
        case 'P':
        case ']':
        case '_':
        case '^': return parseString(in, at);
        default: break;
    }
    if (next == Esc) {
        // Esc pressed twice quickly, which one read may bring: two Esc keys, not Alt+Esc.
        keys_.byteKey(Esc, 0, out);
        return 1;
    }
    if (next < 0x80) {
        keys_.byteKey(next, ModAlt, out);
        return 2;
    }
    char32_t codePoint;
    size_t used = text::readUtf8(in, at + 1, &codePoint);
    if (used == 0) return 0;
    if (codePoint != 0) keys_.textKey(codePoint, ModAlt, out);
    return used + 1;
}

size_t Decoder::parseString(const std::string& in, size_t at) {
    // DCS, OSC and the like: replies we do not use, up to ST (or BEL for OSC).
    for (size_t i = at + 2; i < in.size(); ++i) {
        if (in[i] == 0x07) return i + 1 - at;
        if (in[i] == Esc) {
            if (i + 1 >= in.size()) return 0;
            if (in[i + 1] == '\\') return i + 2 - at;
            return i - at;  // a new sequence starts: this one was cut short
        }
        if (i - at > 512) return i - at;
    }
    return 0;
}

size_t Decoder::parseSs3(const std::string& in, size_t at, pc::InputQueue& out) {
    if (at + 2 >= in.size()) return 0;
    if (keys_.ss3Key(in[at + 2], out)) return 3;
    keys_.byteKey('O', ModAlt, out);  // not SS3 after all: Alt+O
    return 2;
}

size_t Decoder::parseCsi(const std::string& in, size_t at, pc::InputQueue& out) {
    size_t i = at + 2;
    for (; i < in.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(in[i]);
        if (c >= 0x40 && c <= 0x7E) break;
        if (c < 0x20 || c > 0x7E) return i - at;  // malformed: dropped up to the stray byte
        if (i - at > MaxSequence) {
            skipping_ = true;
            return i - at;
        }
    }
    if (i >= in.size()) return 0;
    char final = in[i];
    std::string_view body(in.data() + at + 2, i - at - 2);
    size_t used = i + 1 - at;
    if (final == 'M' && body.empty()) {  // an X10 mouse report, which we never ask for
        return at + used + 3 <= in.size() ? used + 3 : 0;
    }
    char marker = !body.empty() && body[0] >= 0x3C && body[0] <= 0x3F ? body[0] : 0;
    if (marker) body.remove_prefix(1);
    bool intermediate = !body.empty() && body.back() >= 0x20 && body.back() <= 0x2F;
    CsiParams p = parseParams(body);
    if (marker == '<' && (final == 'M' || final == 'm')) {
        mouse(p, final == 'm', out);
        return used;
    }
    if (marker == '?') {
        if (final == 'u') {
            replies_.kittyFlags = static_cast<int>(p.at(0));
            ++replies_.kittyReplies;
        } else if (final == 'c') {
            replies_.primaryAttributes = true;
        } else if (final == 'y' && intermediate && p.at(0) == 1016) {
            replies_.pixelMouseMode = static_cast<int>(p.at(1));
        }
        return used;
    }
    if (marker || intermediate) return used;
    if (final == 't') {
        if (p.at(0) == 6 && p.at(1) && p.at(2)) {
            replies_.cellHeight = static_cast<int>(p.at(1));
            replies_.cellWidth = static_cast<int>(p.at(2));
        }
        return used;
    }
    csiKey(final, p, out);
    return used;
}

size_t Decoder::parsePaste(const std::string& in, size_t at, pc::InputQueue& out) {
    static constexpr std::string_view end = "\x1b[201~";
    if (in[at] == Esc) {
        std::string_view rest(in.data() + at, std::min(end.size(), in.size() - at));
        if (end.substr(0, rest.size()) != rest) return 1;  // an Esc in the text: not typed
        if (rest.size() < end.size()) return 0;
        endPaste(out);
        return end.size();
    }
    uint8_t c = static_cast<uint8_t>(in[at]);
    char32_t codePoint = c;
    size_t used = 1;
    if (c >= 0x80) {
        used = text::readUtf8(in, at, &codePoint);
        if (used == 0) return 0;
    }
    paste_.character(codePoint, out);
    return used;
}

// A paste ends, its last key marked (see PasteTyper).
void Decoder::endPaste(pc::InputQueue& out) {
    paste_.end(out);
    pasting_ = false;
}

void Decoder::csiKey(char final, const CsiParams& p, pc::InputQueue& out) {
    int mods = static_cast<int>(p.at(1, 0, 1)) - 1;
    int event = static_cast<int>(p.at(1, 1, EventPress));
    switch (final) {
        case 'I': return;  // focus in
        case 'O': releaseAll(out); return;
        case '~':
            if (p.at(0) == 200) {
                pasting_ = true;
                paste_.begin();
                return;
            }
            if (p.at(0) == 27) {  // modifyOtherKeys: CSI 27 ; mods ; character ~
                keys_.codeKey(p.at(2), 0, mods, EventPress, 0, out);
                return;
            }
            keys_.tildeKey(static_cast<int>(p.at(0)), mods, event, out);
            return;
        case 'u': keys_.codeKey(p.at(0), p.at(0, 2), mods, event, p.at(2), out); return;
        default: keys_.letterKey(final, mods, event, out); return;
    }
}

void Decoder::mouse(const CsiParams& p, bool release, pc::InputQueue& out) {
    int b = static_cast<int>(p.at(0));
    int x = static_cast<int>(p.at(1, 0, 1)), y = static_cast<int>(p.at(2, 0, 1));
    if (cellWidth_ > 0 && ((pixelsWide_ > 0 && x > pixelsWide_) || (pixelsHigh_ > 0 && y > pixelsHigh_))) {
        setPixelMouse(0, 0);
    }
    constexpr int unit = pc::UnitsPerCell;
    int vx, vy;  // virtual screen units
    if (cellWidth_ > 0 && cellHeight_ > 0) {
        vx = x * unit / cellWidth_ - originColumn_ * unit;
        vy = y * unit / cellHeight_ - originRow_ * unit;
    } else {
        vx = (x - 1 - originColumn_) * unit;
        vy = (y - 1 - originRow_) * unit;
    }
    if (rowLeftOut_ >= 0 && vy >= rowLeftOut_ * unit) vy += unit;
    vx = std::clamp(vx, 0, pc::VirtualWidth - 1);
    vy = std::clamp(vy, 0, pc::VirtualHeight - 1);
    if (vx != lastX_ || vy != lastY_) {
        int16_t dx = lastX_ < 0 ? 0 : pc::mickeysAcross(lastX_, vx);
        int16_t dy = lastY_ < 0 ? 0 : pc::mickeysDown(lastY_, vy);
        out.push_back(InputEvent::pointer(static_cast<int16_t>(vx), static_cast<int16_t>(vy), dx, dy));
        lastX_ = vx;
        lastY_ = vy;
    }
    if (b & (32 | 64 | 128)) return;  // motion, the wheel and the extra buttons change no button
    static constexpr uint8_t bits[] = {pc::ButtonLeft, pc::ButtonMiddle, pc::ButtonRight, 0};
    uint8_t bit = bits[b & 3];
    uint8_t now = release ? static_cast<uint8_t>(buttons_ & ~bit) : static_cast<uint8_t>(buttons_ | bit);
    if ((b & 3) == 3 && release) now = 0;
    if (now == buttons_) return;
    buttons_ = now;
    out.push_back(InputEvent::buttons(now));
}

void Decoder::releaseAll(pc::InputQueue& out) {
    keys_.releaseHeld(out);
    if (buttons_ != 0) {
        buttons_ = 0;
        out.push_back(InputEvent::buttons(0));
    }
}

}  // namespace term

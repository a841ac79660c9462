// The terminal decoder: one pass over the bytes, a sequence at a time, with the unfinished end
// of a read kept for the next.
#include "hosts/terminal/decoder.h"

#include <ctype.h>

#include <algorithm>

#include "hosts/cp437.h"
#include "pc/keyboard.h"

namespace term {

// How a key's code follows Shift: cursor keys ignore it (the grey keys of the newer keyboard,
// which is how a terminal's arrows behave), keypad digits are digits, the rest shift as on the PC.
enum class KeyKind : uint8_t { Cursor, Digit, Named, Text };

struct DecodedKey {
    KeyKind kind;
    pc::NamedKey named = pc::NamedKey::Esc;
    char32_t ch = 0;    // Text: the key's unshifted character (US layout) or what it typed
    char32_t text = 0;  // Text: what the terminal says the key typed, when it says
};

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
using pc::NamedKey;

constexpr char Esc = 0x1B;
constexpr size_t MaxSequence = 64;  // longer is not a sequence we know: dropped
constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4, ModCapsLock = 64, ModNumLock = 128;
constexpr uint8_t HeldMask = FlagRightShift | FlagLeftShift | FlagCtrl | FlagAlt;
constexpr uint8_t LegacyMask = FlagRightShift | FlagLeftShift | FlagCtrl;
constexpr uint8_t LockMask = FlagCapsLock | FlagNumLock | FlagScrollLock;

DecodedKey named(NamedKey key) {
    bool cursor = key >= NamedKey::Home && key <= NamedKey::Del;
    return {cursor ? KeyKind::Cursor : KeyKind::Named, key};
}

DecodedKey textKey(char32_t ch, char32_t text = 0) { return {KeyKind::Text, NamedKey::Esc, ch, text}; }

uint16_t textCode(char32_t ch) {
    pc::KeyStroke stroke;
    if (ch < 0x80) return pc::asciiKeyStroke(static_cast<uint8_t>(ch), &stroke) ? stroke.code : 0;
    int glyph = hosts::unicodeToCp437(ch);
    return glyph < 0 ? 0 : pc::glyphKeyCode(static_cast<uint8_t>(glyph));
}

uint16_t biosCode(const DecodedKey& key, pc::Modifiers m) {
    switch (key.kind) {
        case KeyKind::Cursor: m.shift = m.numLock = false; return pc::namedKeyCode(key.named, m);
        case KeyKind::Digit:
            m.shift = false;
            m.numLock = true;
            return pc::namedKeyCode(key.named, m);
        case KeyKind::Named: return pc::namedKeyCode(key.named, m);
        case KeyKind::Text: break;
    }
    if (key.ch >= 0x80 || key.ch < 0x20) return textCode(key.text ? key.text : key.ch);
    uint8_t base = static_cast<uint8_t>(key.ch);
    if (m.alt || m.ctrl) return pc::modifiedAsciiCode(base, m);
    if (key.text != 0) return textCode(key.text);
    return pc::modifiedAsciiCode(base, m);
}

// Kitty's functional key codes (`CSI code u`) that are not modifiers.
bool kittyFunctional(uint32_t code, DecodedKey* key) {
    static constexpr NamedKey padCursor[] = {
        NamedKey::Left, NamedKey::Right, NamedKey::Up,  NamedKey::Down, NamedKey::PgUp,   NamedKey::PgDn,
        NamedKey::Home, NamedKey::End,   NamedKey::Ins, NamedKey::Del,  NamedKey::Center,
    };
    static constexpr NamedKey padDigit[] = {
        NamedKey::Ins,   NamedKey::End,  NamedKey::Down, NamedKey::PgDn, NamedKey::Left, NamedKey::Center,
        NamedKey::Right, NamedKey::Home, NamedKey::Up,   NamedKey::PgUp, NamedKey::Del,
    };
    switch (code) {
        case 27: *key = named(NamedKey::Esc); return true;
        case 13: *key = named(NamedKey::Enter); return true;
        case 9: *key = named(NamedKey::Tab); return true;
        case 8:
        case 127: *key = named(NamedKey::Backspace); return true;
        case 57410: *key = textKey('/'); return true;  // the 84-key keypad has no divide
        case 57411: *key = named(NamedKey::PadStar); return true;
        case 57412: *key = named(NamedKey::GreyMinus); return true;
        case 57413: *key = named(NamedKey::GreyPlus); return true;
        case 57414: *key = named(NamedKey::Enter); return true;
        case 57415: *key = textKey('='); return true;
        case 57416: *key = textKey(','); return true;
        default: break;
    }
    if (code >= 57399 && code <= 57409) {  // KP_0 .. KP_9, KP_DECIMAL
        *key = {KeyKind::Digit, padDigit[code - 57399]};
        return true;
    }
    if (code >= 57417 && code <= 57427) {  // KP_LEFT .. KP_BEGIN
        *key = {KeyKind::Cursor, padCursor[code - 57417]};
        return true;
    }
    return false;
}

// `CSI number ~` keys.
bool tildeKey(int number, DecodedKey* key) {
    switch (number) {
        case 1:
        case 7: *key = named(NamedKey::Home); return true;
        case 2: *key = named(NamedKey::Ins); return true;
        case 3: *key = named(NamedKey::Del); return true;
        case 4:
        case 8: *key = named(NamedKey::End); return true;
        case 5: *key = named(NamedKey::PgUp); return true;
        case 6: *key = named(NamedKey::PgDn); return true;
        default: break;
    }
    static constexpr int fkeys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
    for (int i = 0; i < 10; ++i) {
        if (fkeys[i] == number) {
            *key = named(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + i));
            return true;
        }
    }
    return false;
}

// `CSI 1 ; mods X` and `SS3 X` keys.
bool letterKey(char final, DecodedKey* key) {
    switch (final) {
        case 'A': *key = named(NamedKey::Up); return true;
        case 'B': *key = named(NamedKey::Down); return true;
        case 'C': *key = named(NamedKey::Right); return true;
        case 'D': *key = named(NamedKey::Left); return true;
        case 'E': *key = named(NamedKey::Center); return true;
        case 'H': *key = named(NamedKey::Home); return true;
        case 'F': *key = named(NamedKey::End); return true;
        case 'P': *key = named(NamedKey::F1); return true;
        case 'Q': *key = named(NamedKey::F2); return true;
        case 'R': *key = named(NamedKey::F3); return true;
        case 'S': *key = named(NamedKey::F4); return true;
        default: return false;
    }
}

// The application keypad's SS3 forms.
bool keypadKey(char final, DecodedKey* key) {
    switch (final) {
        case 'j': *key = named(NamedKey::PadStar); return true;
        case 'k': *key = named(NamedKey::GreyPlus); return true;
        case 'm': *key = named(NamedKey::GreyMinus); return true;
        case 'M': *key = named(NamedKey::Enter); return true;
        case 'o': *key = textKey('/'); return true;
        case 'n': return kittyFunctional(57409, key);
        default: break;
    }
    if (final >= 'p' && final <= 'y') return kittyFunctional(static_cast<uint32_t>(57399 + final - 'p'), key);
    return false;
}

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

bool isModifierKey(uint32_t code) {
    return (code >= 57441 && code <= 57452) || (code >= 57358 && code <= 57360);
}

}  // namespace

void Decoder::feed(std::string_view bytes, pc::InputQueue& out) {
    bool alone = bytes.size() == 1 && bytes[0] == Esc && pending_.empty();
    if (alone && pasting_) {
        // A paste whose end never came: the user pressing Esc is heard all the same.
        pasting_ = false;
        byteKey(Esc, 0, out);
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
        byteKey(Esc, 0, out);
    } else if (pending_[0] == Esc && pending_.size() == 2) {
        byteKey(static_cast<uint8_t>(pending_[1]), ModAlt, out);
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
            byteKey(c, 0, out);
            return 1;
        }
        char32_t codePoint;
        size_t used = parseUtf8(in, at, &codePoint);
        if (used != 0 && codePoint != 0) textKeyEvent(codePoint, 0, out);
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
        byteKey(Esc, 0, out);
        return 1;
    }
    if (next < 0x80) {
        byteKey(next, ModAlt, out);
        return 2;
    }
    char32_t codePoint;
    size_t used = parseUtf8(in, at + 1, &codePoint);
    if (used == 0) return 0;
    if (codePoint != 0) textKeyEvent(codePoint, ModAlt, out);
    return used + 1;
}

size_t Decoder::parseUtf8(const std::string& in, size_t at, char32_t* codePoint) {
    uint8_t lead = static_cast<uint8_t>(in[at]);
    size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    *codePoint = 0;
    if (length == 0 || lead >= 0xF8) return 1;  // not a lead byte: dropped
    char32_t value = lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= in.size()) return 0;
        uint8_t byte = static_cast<uint8_t>(in[at + i]);
        if ((byte & 0xC0) != 0x80) return i;  // cut short: the bytes so far are dropped
        value = value << 6 | (byte & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value >= least[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) *codePoint = value;
    return length;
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
    char final = in[at + 2];
    DecodedKey key;
    if (letterKey(final, &key) || keypadKey(final, &key)) {
        namedKeyEvent(key, 0, 1, out);
        return 3;
    }
    byteKey('O', ModAlt, out);  // not SS3 after all: Alt+O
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
        pasting_ = false;
        return end.size();
    }
    uint8_t c = static_cast<uint8_t>(in[at]);
    bool afterCr = pasteCr_;
    pasteCr_ = false;
    if (c == '\r' || c == '\n') {
        // CR LF is one line end, also when the LF comes in a later read.
        if (c == '\n' && afterCr) return 1;
        pasteKey(0x1C0D, out);
        pasteCr_ = c == '\r';
        return 1;
    }
    if (c == '\t') {
        pasteKey(0x0F09, out);
        return 1;
    }
    if (c < 0x20 || c == 0x7F) return 1;
    char32_t codePoint = c;
    size_t used = 1;
    if (c >= 0x80) {
        used = parseUtf8(in, at, &codePoint);
        if (used == 0) return 0;
    }
    if (uint16_t code = textCode(codePoint)) pasteKey(code, out);
    return used;
}

// The first key a paste types is marked, so that the editor takes its undo snapshot then; an
// empty paste marks nothing.
void Decoder::pasteKey(uint16_t code, pc::InputQueue& out) {
    if (pasteBegins_) out.push_back(InputEvent::pasteBegins());
    pasteBegins_ = false;
    out.push_back(InputEvent::key(code));
}

void Decoder::csiKey(char final, const CsiParams& p, pc::InputQueue& out) {
    int mods = static_cast<int>(p.at(1, 0, 1)) - 1;
    int event = static_cast<int>(p.at(1, 1, 1));
    DecodedKey key;
    switch (final) {
        case 'I': return;  // focus in
        case 'O': releaseAll(out); return;
        case 'Z': namedKeyEvent(named(NamedKey::Tab), mods | ModShift, event, out); return;
        case '~':
            if (p.at(0) == 200) {
                pasting_ = true;
                pasteBegins_ = true;
                pasteCr_ = false;
                return;
            }
            if (p.at(0) == 27) {  // modifyOtherKeys: CSI 27 ; mods ; character ~
                keyCodeEvent(p.at(2), 0, static_cast<int>(p.at(1, 0, 1)) - 1, 1, 0, out);
                return;
            }
            if (tildeKey(static_cast<int>(p.at(0)), &key)) namedKeyEvent(key, mods, event, out);
            return;
        case 'u': keyCodeEvent(p.at(0), p.at(0, 2), mods, event, p.at(2), out); return;
        default:
            if (letterKey(final, &key)) namedKeyEvent(key, mods, event, out);
            return;
    }
}

void Decoder::keyCodeEvent(uint32_t code, uint32_t base, int mods, int event, uint32_t text,
                           pc::InputQueue& out) {
    if (isModifierKey(code)) {
        modifierKey(code, event, out);
        return;
    }
    DecodedKey key;
    if (!kittyFunctional(code, &key)) {
        if (code < 0x20 || code > 0x10FFFF) return;
        char32_t ch = base >= 0x20 && base < 0x7F ? base : code;
        key = textKey(ch, text >= 0x20 && text <= 0x10FFFF ? text : 0);
    }
    namedKeyEvent(key, mods, event, out);
}

void Decoder::modifierKey(uint32_t code, int event, pc::InputQueue& out) {
    kittyKeys_ = true;  // only the kitty protocol reports modifier keys by themselves
    bool down = event != 3;
    switch (code) {
        case 57441: leftShift_ = down; break;
        case 57447: rightShift_ = down; break;
        case 57442: leftCtrl_ = down; break;
        case 57448: rightCtrl_ = down; break;
        case 57443: leftAlt_ = down; break;
        case 57449: rightAlt_ = down; break;
        case 57358:
            if (event == 1) locks_ ^= FlagCapsLock;
            break;
        case 57359:
            if (event == 1) locks_ ^= FlagScrollLock;
            break;
        case 57360:
            if (event == 1) locks_ ^= FlagNumLock;
            break;
        default: break;
    }
    syncFlags(out);
}

uint8_t Decoder::heldFlags() const {
    return static_cast<uint8_t>(
        (rightShift_ ? FlagRightShift : 0) | (leftShift_ ? FlagLeftShift : 0) |
        (leftCtrl_ || rightCtrl_ ? FlagCtrl : 0) | (leftAlt_ || rightAlt_ ? FlagAlt : 0));
}

void Decoder::syncFlags(pc::InputQueue& out) {
    uint8_t now = static_cast<uint8_t>(heldFlags() | locks_);
    if (now == sentFlags_) return;
    out.push_back(InputEvent::flags(static_cast<uint8_t>(HeldMask | LockMask), now));
    sentFlags_ = now;
}

void Decoder::namedKeyEvent(const DecodedKey& key, int mods, int event, pc::InputQueue& out) {
    if (!kittyKeys_) {
        if (event != 3) modifiedKey(key, mods, out);
        return;
    }
    // The modifiers that come with a key put our idea of what is held right, should a press or
    // a release of a modifier have been missed (or reported with the wrong bits, as some do).
    bool shift = mods & ModShift;
    if (!shift) leftShift_ = rightShift_ = false;
    if (shift && !leftShift_ && !rightShift_) leftShift_ = true;
    if (!(mods & ModCtrl)) leftCtrl_ = rightCtrl_ = false;
    if ((mods & ModCtrl) && !leftCtrl_ && !rightCtrl_) leftCtrl_ = true;
    if (!(mods & ModAlt)) leftAlt_ = rightAlt_ = false;
    if ((mods & ModAlt) && !leftAlt_ && !rightAlt_) leftAlt_ = true;
    locks_ =
        static_cast<uint8_t>((locks_ & FlagScrollLock) | (mods & ModCapsLock ? FlagCapsLock : 0) |
                             (mods & ModNumLock ? FlagNumLock : 0));
    syncFlags(out);
    if (event == 3) return;
    pc::Modifiers m;
    m.shift = leftShift_ || rightShift_;
    m.ctrl = leftCtrl_ || rightCtrl_;
    m.alt = leftAlt_ || rightAlt_;
    DecodedKey k = key;
    if (k.kind == KeyKind::Text && k.text == 0 && (locks_ & FlagCapsLock) &&
        isalpha(static_cast<int>(k.ch)) && k.ch < 0x80) {
        m.shift = !m.shift;
    }
    if (uint16_t code = biosCode(k, m)) out.push_back(InputEvent::key(code));
}

void Decoder::modifiedKey(const DecodedKey& key, int mods, pc::InputQueue& out) {
    // Without the kitty protocol Shift is left Shift and Alt is right Shift, and the key is what
    // that Shift gives; they hold while this key is taken and let go when the next one is.
    pc::Modifiers m;
    m.ctrl = mods & ModCtrl;
    m.shift = (mods & (ModShift | ModAlt)) != 0;
    uint16_t code = biosCode(key, m);
    if (code == 0) return;
    uint8_t flags =
        static_cast<uint8_t>((mods & ModShift ? FlagLeftShift : 0) |
                             (mods & ModAlt ? FlagRightShift : 0) | (mods & ModCtrl ? FlagCtrl : 0));
    if (flags) out.push_back(InputEvent::flags(LegacyMask, flags));
    out.push_back(InputEvent::key(code));
    if (flags) out.push_back(InputEvent::flags(LegacyMask, 0));
}

void Decoder::byteKey(uint8_t c, int mods, pc::InputQueue& out) {
    switch (c) {
        case Esc: namedKeyEvent(named(NamedKey::Esc), mods, 1, out); return;
        case '\r': namedKeyEvent(named(NamedKey::Enter), mods, 1, out); return;
        case '\t': namedKeyEvent(named(NamedKey::Tab), mods, 1, out); return;
        case 0x08:
        case 0x7F: namedKeyEvent(named(NamedKey::Backspace), mods, 1, out); return;
        case '\n': namedKeyEvent(named(NamedKey::Enter), mods | ModCtrl, 1, out); return;
        case 0x00: namedKeyEvent(textKey('2'), mods | ModCtrl, 1, out); return;
        default: break;
    }
    if (c < 0x20) {
        // Ctrl and a key: the key is the one whose Ctrl form this control character is.
        pc::KeyStroke stroke;
        if (!pc::asciiKeyStroke(c, &stroke)) return;
        uint8_t scan = static_cast<uint8_t>(stroke.code >> 8);
        for (uint8_t ch = 0x20; ch < 0x7F; ++ch) {
            if (pc::scanCodeOf(ch) == scan) {
                namedKeyEvent(textKey(ch), mods | ModCtrl, 1, out);
                return;
            }
        }
        return;
    }
    textKeyEvent(c, mods, out);
}

void Decoder::textKeyEvent(char32_t codePoint, int mods, pc::InputQueue& out) {
    pc::KeyStroke stroke;
    if (codePoint < 0x80 && pc::asciiKeyStroke(static_cast<uint8_t>(codePoint), &stroke) && stroke.shift) {
        mods |= ModShift;  // the US keyboard types it with Shift
    }
    namedKeyEvent(textKey(codePoint), mods, 1, out);
}

void Decoder::mouse(const CsiParams& p, bool release, pc::InputQueue& out) {
    int b = static_cast<int>(p.at(0));
    int x = static_cast<int>(p.at(1, 0, 1)), y = static_cast<int>(p.at(2, 0, 1));
    if (cellWidth_ > 0 && ((pixelsWide_ > 0 && x > pixelsWide_) || (pixelsHigh_ > 0 && y > pixelsHigh_))) {
        setPixelMouse(0, 0);
    }
    int vx, vy;  // virtual screen units, 8 a cell
    if (cellWidth_ > 0 && cellHeight_ > 0) {
        vx = x * 8 / cellWidth_ - originColumn_ * 8;
        vy = y * 8 / cellHeight_ - originRow_ * 8;
    } else {
        vx = (x - 1 - originColumn_) * 8;
        vy = (y - 1 - originRow_) * 8;
    }
    vx = std::clamp(vx, 0, pc::ScreenColumns * 8 - 1);
    vy = std::clamp(vy, 0, pc::ScreenRows * 8 - 1);
    if (vx != lastX_ || vy != lastY_) {
        // Motion in mickeys: 8 a cell across and 16 a cell down.
        int dx = lastX_ < 0 ? 0 : vx - lastX_, dy = lastY_ < 0 ? 0 : 2 * (vy - lastY_);
        out.push_back(InputEvent::pointer(static_cast<int16_t>(vx), static_cast<int16_t>(vy),
                                          static_cast<int16_t>(dx), static_cast<int16_t>(dy)));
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
    leftShift_ = rightShift_ = leftCtrl_ = rightCtrl_ = leftAlt_ = rightAlt_ = false;
    if (kittyKeys_) syncFlags(out);
    if (buttons_ != 0) {
        buttons_ = 0;
        out.push_back(InputEvent::buttons(0));
    }
}

}  // namespace term

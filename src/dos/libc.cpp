// The few C library routines the editor uses, for a program with no C library under it.
// Built with -fno-tree-loop-distribute-patterns so that gcc does not turn these loops back
// into calls to themselves.
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    while (count-- != 0) *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    if (d < s) return memcpy(to, from, count);
    while (count-- != 0) d[count] = s[count];
    return to;
}

void* memset(void* to, int value, size_t count) {
    auto* d = static_cast<uint8_t*>(to);
    while (count-- != 0) *d++ = static_cast<uint8_t>(value);
    return to;
}

int memcmp(const void* a, const void* b, size_t count) {
    const auto* p = static_cast<const uint8_t*>(a);
    const auto* q = static_cast<const uint8_t*>(b);
    for (; count != 0; --count, ++p, ++q) {
        if (*p != *q) return *p < *q ? -1 : 1;
    }
    return 0;
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

char* strcpy(char* to, const char* from) {
    memcpy(to, from, strlen(from) + 1);
    return to;
}

char* strcat(char* to, const char* from) {
    strcpy(to + strlen(to), from);
    return to;
}

int strcmp(const char* a, const char* b) {
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
}

char* strstr(const char* text, const char* part) {
    size_t length = strlen(part);
    for (; *text != '\0' || length == 0; ++text) {
        if (memcmp(text, part, length) == 0) return const_cast<char*>(text);
    }
    return nullptr;
}

namespace {

// Appends to a buffer of `size` bytes, always leaving it terminated, counting what would fit.
struct Output {
    char* buffer;
    size_t size;
    size_t length = 0;
    void put(char ch) {
        if (length + 1 < size) buffer[length] = ch;
        ++length;
    }
};

void putPadded(Output& out, const char* text, size_t length, int width, bool left, char pad) {
    int gap = width > static_cast<int>(length) ? width - static_cast<int>(length) : 0;
    if (!left) {
        // A zero pad goes after the sign, as C's does.
        if (pad == '0' && length != 0 && *text == '-') {
            out.put('-');
            ++text;
            --length;
        }
        for (; gap > 0; --gap) out.put(pad);
    }
    for (size_t i = 0; i < length; ++i) out.put(text[i]);
    for (; gap > 0; --gap) out.put(' ');
}

}  // namespace

// %s %c %d %i %u %x %X with '-', '0', a width and the 'l' size (int and long are alike here).
int vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    Output out{buffer, size};
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%') {
            out.put(*f);
            continue;
        }
        ++f;
        bool left = false;
        char pad = ' ';
        for (; *f == '-' || *f == '0'; ++f) {
            if (*f == '-') left = true;
            else pad = '0';
        }
        int width = 0;
        for (; *f >= '0' && *f <= '9'; ++f) width = width * 10 + (*f - '0');
        while (*f == 'l') ++f;
        char digits[12];
        char* end = digits + sizeof digits;
        char* start = end;
        switch (*f) {
        case 's': {
            const char* text = va_arg(args, const char*);
            putPadded(out, text, strlen(text), width, left, ' ');
            continue;
        }
        case 'c': *--start = static_cast<char>(va_arg(args, int)); break;
        case 'd':
        case 'i': {
            int32_t value = va_arg(args, int32_t);
            uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
            do *--start = static_cast<char>('0' + magnitude % 10);
            while ((magnitude /= 10) != 0);
            if (value < 0) *--start = '-';
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint32_t value = va_arg(args, uint32_t);
            uint32_t base = *f == 'u' ? 10 : 16;
            const char* set = *f == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
            do *--start = set[value % base];
            while ((value /= base) != 0);
            break;
        }
        case '\0': --f; continue;
        default: *--start = *f; break;
        }
        putPadded(out, start, static_cast<size_t>(end - start), width, left, left ? ' ' : pad);
    }
    if (size != 0) buffer[out.length < size ? out.length : size - 1] = '\0';
    return static_cast<int>(out.length);
}

int snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, size, format, args);
    va_end(args);
    return length;
}

// What C++ code generation may call for.
void __cxa_pure_virtual() {
    for (;;) {
    }
}
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }  // static objects live to the end
void* __dso_handle = nullptr;

}  // extern "C"

void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}

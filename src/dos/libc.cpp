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

char* strstr(const char* text, const char* part) {
    size_t length = strlen(part);
    for (; *text != '\0' || length == 0; ++text) {
        if (memcmp(text, part, length) == 0) return const_cast<char*>(text);
    }
    return nullptr;
}

namespace {

// Appends to a buffer of `size` bytes, leaving room for the terminator, counting what would fit.
struct Output {
    char* buffer;
    size_t size;
    size_t length = 0;
    void put(char ch) {
        if (length + 1 < size) buffer[length] = ch;
        ++length;
    }
};

}  // namespace

// The conversions the editor uses: %s and %d.
int vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    Output out{buffer, size};
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%' || (f[1] != 's' && f[1] != 'd')) {
            out.put(*f);
            continue;
        }
        if (*++f == 's') {
            for (const char* text = va_arg(args, const char*); *text != '\0'; ++text) out.put(*text);
            continue;
        }
        int32_t value = va_arg(args, int32_t);
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        char digits[10];
        int count = 0;
        do digits[count++] = static_cast<char>('0' + magnitude % 10);
        while ((magnitude /= 10) != 0);
        if (value < 0) out.put('-');
        while (count > 0) out.put(digits[--count]);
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

}  // extern "C"

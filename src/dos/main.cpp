// The DOS program's entry: the command tail from the PSP split into words, as argv.
#include <stdint.h>

#include "editor/run.h"

// The PSP's command tail at 80h: a length byte, then the text, ended by a CR (com.ld).
extern "C" const uint8_t commandTail[128];

namespace {

constexpr int MaxArguments = 8;
char tail[128];

}  // namespace

int main() {
    int length = commandTail[0] > 126 ? 126 : commandTail[0];
    for (int i = 0; i < length; ++i) tail[i] = static_cast<char>(commandTail[1 + i]);
    tail[length] = '\0';
    const char* argv[MaxArguments + 1] = {"TPEDIT"};
    int argc = 1;
    for (char* p = tail; *p != '\0' && argc < MaxArguments;) {
        while (*p == ' ' || *p == '\t') *p++ = '\0';
        if (*p == '\0' || *p == '\r') break;
        argv[argc++] = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r') ++p;
        if (*p == '\r') *p = '\0';
    }
    return runEditor(argc, argv);
}

// Fuzzed XBin files: the reader gives a page or a refusal and never reads past the input; the page
// survives our writers.
#include "formats_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    formatfuzz::readAndCheck(data, size, formats::readXBin);
    return 0;
}

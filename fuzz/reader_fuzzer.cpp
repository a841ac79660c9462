// Fuzzed art files for the reader of one format (TPEDIT_FUZZ_FORMAT, from fuzz/targets.txt): it
// gives a page or a refusal and never reads past the input; the page survives our writers.
#include "formats_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    formatfuzz::readAndCheck(data, size, formats::formatInfo(formats::Format::TPEDIT_FUZZ_FORMAT).read);
    return 0;
}

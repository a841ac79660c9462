// Fuzzed SAUCE records: the data's end lies inside the file, and a record read is written back
// with the same fields.
#include <string.h>

#include "formats_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace formats;
    SauceSplit split = splitSauce(data, size);
    if (split.dataLength > size) formatfuzz::fail("data longer than the file");
    if (!split.sauce) return 0;
    Bytes again(data, data + split.dataLength);
    appendSauce(again, *split.sauce);
    SauceSplit back = splitSauce(again.data(), again.size());
    const Sauce &a = *split.sauce, *b = back.sauce ? &*back.sauce : nullptr;
    if (!b || back.dataLength != split.dataLength) formatfuzz::fail("a written record is not found again");
    if (a.title != b->title || a.author != b->author || a.group != b->group || a.date != b->date ||
        a.dataType != b->dataType || a.fileType != b->fileType ||
        memcmp(a.tinfo, b->tinfo, sizeof a.tinfo) != 0 || a.flags != b->flags || a.font != b->font ||
        a.comments != b->comments)
        formatfuzz::fail("a field changed on the way back");
    return 0;
}

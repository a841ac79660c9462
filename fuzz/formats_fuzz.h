// Shared by the format targets: a reader gives a page or a refusal, whatever the input, and the
// page it gives survives our own writers.
#pragma once
#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "formats/formats.h"

namespace formatfuzz {

[[noreturn]] inline void fail(const std::string& what) {
    fprintf(stderr, "%s\n", what.c_str());
    abort();
}

// The default placement, and one the input's first bytes pick: a crop and a forced width.
inline std::vector<formats::Placement> placements(const uint8_t* data, size_t size) {
    std::vector<formats::Placement> all = {{}};
    if (size >= 3) all.push_back({data[0] % 100, data[1] % 100, 1 + data[2]});
    return all;
}

// Every format read and written gives the page back; a writer that cannot keep a glyph says
// which cells it changed.
inline void checkWriters(const formats::Page& page) {
    using namespace formats;
    WriteOptions options;
    for (const FormatInfo& info : allFormats()) {
        if (!info.read || !info.write) continue;
        Page back = info.read(info.write(page, options), {}).page;
        std::set<int> reported;
        if (info.substitutions) {
            for (const Substitution& s : info.substitutions(page, options))
                reported.insert(s.row * PageColumns + s.column);
        }
        for (int cell = 0; cell < PageColumns * PageRows; ++cell) {
            size_t at = static_cast<size_t>(cell * 2);
            if (back[at + 1] != page[at + 1] || (!reported.count(cell) && back[at] != page[at]))
                fail(std::string(info.name) + " round trip changed a cell it did not report");
        }
    }
}

// Reads the input at each placement; a refusal is a fine answer. The writers are checked on
// the page at the default placement only: the other adds crops, not new pages.
template <typename Reader>
void readAndCheck(const uint8_t* data, size_t size, Reader read) {
    formats::Bytes file(data, data + size);
    bool first = true;
    for (const formats::Placement& placement : placements(data, size)) {
        try {
            formats::Art art = read(file, placement);
            if (art.mappedColours < 0 || art.mappedColours > formats::PageColumns * formats::PageRows)
                fail("more mapped cells than the page has");
            if (first) checkWriters(art.page);
            first = false;
        } catch (const formats::BadInput&) {
        }
    }
}

}  // namespace formatfuzz

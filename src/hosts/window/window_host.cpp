// Placeholder until the window host lands.
#include <cstdio>

#include "hosts/frontend.h"

namespace hosts {

int runWindow(const FrontEndOptions&) {
    fputs("tpedit: the window host is not built yet\n", stderr);
    return 2;
}

}  // namespace hosts

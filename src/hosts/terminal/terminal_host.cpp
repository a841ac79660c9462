// Placeholder until the terminal host lands.
#include <cstdio>

#include "hosts/frontend.h"

namespace hosts {

int runTerminal(const FrontEndOptions&) {
    fputs("tpedit: the terminal host is not built yet\n", stderr);
    return 2;
}

}  // namespace hosts

// Placeholder until the command line and hosts land.
#include <cstdio>

#include "host/version.h"

int main() {
    std::printf("korvane %s\n", host::version());
    return 0;
}

/*
 * Makes KORVANE_VERSION available to the rest of the program through a function.
 */
#include "host/version.h"

namespace host {

const char* version() {
    return KORVANE_VERSION;
}

}  // namespace host

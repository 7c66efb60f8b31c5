/*
 * Hands callers the KORVANE_VERSION text, so they need not name it.
 */
#include "host/program/version.h"

namespace host {

const char* version() {
    return KORVANE_VERSION;
}

}  // namespace host

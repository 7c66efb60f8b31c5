// The program's version, as --version prints it.
#pragma once

namespace host {

const char* version();

}  // namespace host

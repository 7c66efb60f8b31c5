// The --sound-log line of one speaker change. Written by the headless host.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// "T HZ": machine time in milliseconds (whole when it is, else with the fraction, trailing zeros
// dropped) and the frequency (0 = off), without a line end.
std::string sound_log_line(int64_t t_us, uint16_t hz);

}  // namespace host

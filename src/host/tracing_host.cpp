/*
 * Numbers frames from 1 and writes each line before the inner frame_end.
 */
#include "host/tracing_host.h"

#include <string>

#include "host/trace.h"

namespace host {

void TracingHost::frame_end() {
    std::string line = trace_line(++frames_) + "\n";
    std::fputs(line.c_str(), out_);
    inner_.frame_end();
}

}  // namespace host

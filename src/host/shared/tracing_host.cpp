/*
 * Numbers frames from 1 and sends each trace line to the sink.
 */
#include "host/shared/tracing_host.h"

#include "state/trace_line.h"

namespace host {

void TracingHost::frame_end() {
    sink_(game::trace_line(++frames_));
    inner_.frame_end();
}

}  // namespace host

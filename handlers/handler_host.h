#pragma once
// The worker's side: loads one cleanup handler into this process, on a
// single-threaded apartment, and runs it for the system drive, writing its
// progress and its last word as worker_protocol.h lines. It trusts the
// handler with nothing: a crash ends this process with the exception's
// code, and a hang is the parent's to end.
#include <functional>
#include <string_view>

#include "handlers/worker_protocol.h"

namespace ravel {

// Writes one line to the parent; true when it went.
using WorkerLineSink = std::function<void(std::string_view line)>;

// Runs the request; the exit code of the worker (0 once the report line
// is written).
int runHandlerWorker(const WorkerRequest& request, const WorkerLineSink& write);

}  // namespace ravel

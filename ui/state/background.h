#pragma once
// Background tasks of the window program. A task never touches a widget;
// it hands its results to the UI thread through the state's queue.
#include <exception>
#include <functional>
#include <string>

#include "ui/state/ui_queue.h"

namespace ravel {

// What the UI thread is told when a task or a step failed: the text of
// the exception that ended it.
using FailedStep = std::function<void(const std::wstring& what)>;

// The text of a thrown exception, for the box that says what failed.
std::wstring failureText(std::exception_ptr error);

// From a worker thread: hands `failed` the text of `error` as a step on
// `queue`. When even that fails (no memory), no one is left to tell.
void tellFailure(UiQueue& queue, std::exception_ptr error, const FailedStep& failed) noexcept;

// Starts `task` on a thread of its own and returns at once; the program
// does not wait for it. Nothing the task throws leaves its thread: the
// exception's text goes to `failed` as a step on `queue`, which ends the
// flow the task belonged to (its buttons come back) and says what failed.
void startTask(UiQueue& queue, std::function<void()> task, FailedStep failed);

}  // namespace ravel

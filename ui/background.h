#pragma once
// Background tasks of the window program. A task never touches a widget;
// it hands its results to the UI thread through the state's queue.
#include <functional>

namespace ravel {

// Starts `task` on a thread of its own and returns at once; the program
// does not wait for it. Nothing the task throws leaves its thread.
void startTask(std::function<void()> task);

}  // namespace ravel

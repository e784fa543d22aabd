#pragma once
// Start with Windows: one value in the current user's Run key that starts
// this executable with --tray.

namespace ravel {

// True when the Run value exists, is a string, and equals exactly what this
// executable would write. Never fails.
bool autoStartEnabled();
// Writes the value (on) or deletes it (off); errors are ignored.
void applyAutoStart(bool on);

}  // namespace ravel

#pragma once
// A seam for tests: makes chosen folder listings or entry metadata reads
// fail as a denied folder would on Windows (running as root under Wine,
// permissions never stop a listing). The walk takes its ordinary failure
// path when a fault is reported; nothing is installed in the programs.
#include <functional>
#include <string_view>

namespace ravel {

struct WalkFaults {
  // Called with the plain path of each folder before it is listed.
  std::function<bool(std::wstring_view folder)> listingFails;
  // Called with the plain path of each listed entry before it is weighed.
  std::function<bool(std::wstring_view entry)> metadataFails;
};

// Installs (or, with null, removes) the faults. The object must outlive
// every walk that may see it.
void setWalkFaults(const WalkFaults* faults);
const WalkFaults* walkFaults();

}  // namespace ravel

#pragma once
// A seam for tests: makes chosen folder listings or entry metadata reads
// fail as a denied folder would on Windows (running as root under Wine,
// permissions never stop a listing). The walk takes its ordinary failure
// path when a fault is reported; nothing is installed in the programs.
#include <atomic>
#include <functional>
#include <string_view>

#include "fs/folder_listing.h"

namespace ravel {

struct WalkFaults {
  // Called with the plain path of each folder before it is listed, on
  // whichever thread lists it: it must be safe to call from several.
  std::function<bool(std::wstring_view folder)> listingFails;
  // Called with the plain path of each listed entry before it is weighed.
  std::function<bool(std::wstring_view entry)> metadataFails;
  // Called by the space walk with the plain path of each listed file; what
  // it returns is added to the file's attributes, as a cloud placeholder
  // lists on Windows (Wine keeps no such attribute).
  std::function<unsigned long(std::wstring_view entry)> extraAttributes;
};

// Installs (or, with null, removes) the faults. The object must outlive
// every walk that may see it.
void setWalkFaults(const WalkFaults* faults);
const WalkFaults* walkFaults();

// A folder listing for a walk: the fs listing, unless the installed faults
// say it fails. False when it failed (or `stop` cut it short).
bool listWalkedFolder(std::wstring_view folder, FolderListing& out, const std::atomic<bool>* stop);

}  // namespace ravel

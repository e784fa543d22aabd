#pragma once
// What a clean of one category would do now with each file it meets: the
// files it would take (moved into the staging area or deleted) and the
// entries it would pass over, with why. The console's `preview` and the
// window's file list both read it, so the two always agree with each other
// and with the clean itself: the same locations, the same walk, the same
// filters and exclusions.
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/category.h"
#include "engine/walk.h"

namespace ravel {

enum class PreviewAction : uint8_t {
  stage,       // a clean moves it into the staging area
  remove,      // a clean deletes it
  recent,      // passed over: modified within the last 24 hours
  unreadable,  // passed over: could not be read (size and time unknown)
};

inline bool isSkip(PreviewAction a) { return a == PreviewAction::recent || a == PreviewAction::unreadable; }

// One entry as the walk meets it. The path view is valid only during the
// call; size is -1 and time 0 when unknown.
struct PreviewRow {
  std::wstring_view path;
  int64_t size = 0;
  FileTime modTime = 0;
  PreviewAction action = PreviewAction::remove;
  // For a duplicate copy, the path of the copy that stays; else empty.
  std::wstring_view keptCopy;
};
using PreviewSink = std::function<void(const PreviewRow& row)>;

// Walks every location of the category as a clean would now and tells
// `sink` of each entry, in walk order, on the calling thread. A walk
// cancelled through `walk.cancel` ends early with what it had told.
// `walk.passedOver` is not used (the sink hears of those).
void previewFiles(const Category& category, const PreviewSink& sink, const WalkControl& walk = {});

}  // namespace ravel

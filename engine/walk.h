#pragma once
// The walk that every scan and every clean uses.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/category.h"

namespace ravel {

// Receives each file a walk takes: full plain path, size, modification
// time. The path view is valid only during the call.
using VisitFn = std::function<void(std::wstring_view path, int64_t size, FileTime modTime)>;

// Why a walk passed over an entry that it would otherwise have taken.
enum class PassedOver : uint8_t {
  recent,      // modified within the last 24 hours (the recent-files guard)
  unreadable,  // a folder that could not be listed, or an entry whose metadata could not be read
};

// Told of each entry a walk passes over, with why: a recent file with its
// size and time; an unreadable entry with size -1 and time 0. The path
// view is valid only during the call.
using PassedOverFn = std::function<void(std::wstring_view path, int64_t size, FileTime modTime, PassedOver why)>;

// How a walk is run; none of it changes what it finds.
struct WalkControl {
  // Once set, the walk stops listing and visiting within a few
  // milliseconds and returns what it has.
  const std::atomic<bool>* cancel = nullptr;
  // Threads that list a tree's folders, the calling one included; 0 is one
  // per core, at most 8.
  unsigned threads = 0;
  // Called on the walking thread; empty for walks that only count.
  PassedOverFn passedOver;
};

// Walks one location and returns the number of entries it could not read.
// A tree walk appends each folder below its root to `folders`, parents
// before children. Links below a root are never followed: a link is one
// entry of its own. A tree whose root is itself a link is not entered.
// Folders may be listed on other threads, but every file is visited on the
// calling thread, depth first, each folder's entries in UTF-8 byte order of
// their names, whatever the number of threads.
int64_t walkUnit(std::wstring_view path, unitKind kind, const NameFilter& match, bool exempt,
                 const VisitFn& visit, std::vector<std::wstring>* folders = nullptr, const WalkControl& control = {});

// Walks one location as a scan or a clean sees it: the files its `keep`
// filter refuses and those the user's exclusions name are passed over, and
// no folder an exclusion covers is reported.
int64_t walkUnit(const scanUnit& unit, const VisitFn& visit, std::vector<std::wstring>* folders = nullptr,
                 const WalkControl& control = {});

// A file unit: the path exists and is not a folder; other kinds: it is a
// folder. Links are followed.
bool unitExists(const scanUnit& unit);

}  // namespace ravel

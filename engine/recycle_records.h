#pragma once
// The recycle bin's items by the time they were deleted. Each item is a
// pair in the user's own bin folder: "$R<id>" (the deleted file or folder)
// and "$I<id>" (its record: format version, original size, deletion time,
// original path). Only the record tells when the item was deleted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_time.h"
#include "engine/category.h"

namespace ravel {

// The deletion time a "$I" record's bytes hold: version 1 or 2 with a
// time after 1601 and not in the future (with a day's leeway for clocks);
// none for anything else, which is then no time to judge by.
std::optional<FileTime> recycleRecordTime(std::string_view record, FileTime now);

// The current user's bin folder on each drive that has one, as one tree
// each (exempt from the recent-files guard), taking the items deleted
// before `cutoff`: every file and folder inside an old "$R" item, and the
// "$I" record of an old item. A record that is missing or unreadable, or
// whose time is broken, leaves its item alone.
std::vector<scanUnit> oldRecycleUnits(FileTime cutoff);

// True for a "$I" record directly inside the bin folder `bin`.
bool isRecycleRecordIn(std::wstring_view path, std::wstring_view bin);
// The path of the "$R" item a "$I" record stands for.
std::wstring recycleItemOf(std::wstring_view recordPath);

}  // namespace ravel

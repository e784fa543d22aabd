#pragma once
// The Windows cleanup handlers that never become rows, by their key name
// under VolumeCaches: those that clean what one of our own categories
// cleans (two cleaners of one place would report it twice and race each
// other), and those that remove what a user may still want (their own
// files, or the media that repairs or reinstalls Windows).
#include <string_view>

namespace ravel {

struct NeverShownHandler {
  std::wstring_view Key;     // the key name, matched without regard to case
  std::wstring_view Reason;  // why, for the reader of this table
};

// Why the handler of this key is never shown, or null when it may be.
const NeverShownHandler* neverShownHandler(std::wstring_view keyName);

}  // namespace ravel

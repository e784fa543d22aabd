#pragma once
// "关于 Ravelmoss": the name and version, the maker, what the program does,
// and a link to the publisher's website.
#include <windows.h>

#include <string>

namespace ravel {

struct TestSeams;

// The publisher's website address, fixed when the program is built.
const std::wstring& publisherUrl();

// Shows the about dialog over `owner` until it closes; nothing when it
// cannot be built.
void showAbout(TestSeams& seams, HWND owner);

}  // namespace ravel

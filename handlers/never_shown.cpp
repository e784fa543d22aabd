#include "handlers/never_shown.h"

#include <windows.h>

#include <iterator>

namespace ravel {

namespace {

constexpr NeverShownHandler kNeverShown[] = {
    // What our own categories clean.
    {L"Temporary Files", L"the user's and the system's temporary folders: usertemp and systemp"},
    {L"Recycle Bin", L"the recycle bins of every drive: recycle"},
    {L"Thumbnail Cache", L"Explorer's thumbnail and icon caches: thumbcache"},
    {L"Delivery Optimization Files", L"the delivery optimization cache: delivery"},
    {L"Previous Installations", L"Windows.old: winold"},
    {L"Memory Dump Files", L"MEMORY.DMP: syslogs"},
    {L"System error memory dump files", L"MEMORY.DMP: syslogs"},
    {L"System error minidump files", L"the Minidump folder: syslogs"},
    {L"Windows Error Reporting Files", L"the error reports under ProgramData\\Microsoft\\Windows\\WER: syslogs"},
    {L"Windows Error Reporting Archive Files", L"error reports, as above (older Windows): syslogs"},
    {L"Windows Error Reporting Queue Files", L"error reports, as above (older Windows): syslogs"},
    {L"Windows Error Reporting System Archive Files", L"error reports, as above (older Windows): syslogs"},
    {L"Windows Error Reporting System Queue Files", L"error reports, as above (older Windows): syslogs"},
    {L"Windows Error Reporting Temp Files", L"error reports, as above (older Windows): syslogs"},
    // What a user may still want.
    {L"DownloadsFolder", L"the user's Downloads folder: the user's own files"},
    {L"Windows ESD installation files", L"the media that resets or reinstalls Windows"},
    {L"Language Pack", L"installed display languages a user may switch to"},
    {L"User file versions", L"File History's copies of the user's files"},
};

bool sameKeyName(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

const NeverShownHandler* neverShownHandler(std::wstring_view keyName) {
  for (const NeverShownHandler& handler : kNeverShown)
    if (sameKeyName(handler.Key, keyName)) return &handler;
  return nullptr;
}

}  // namespace ravel

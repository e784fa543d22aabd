#include "win/mitigation.h"

#include <windows.h>

namespace ravel {

namespace {
// Not yet in every SDK's headers: the policy's number and its flags word.
constexpr int kProcessRedirectionTrustPolicy = 16;
constexpr DWORD kEnforceRedirectionTrust = 0x1;

using SetPolicyFn = BOOL(WINAPI*)(int policy, PVOID buffer, SIZE_T length);
}  // namespace

void enableRedirectionTrust() {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return;
  auto setPolicy = reinterpret_cast<SetPolicyFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetProcessMitigationPolicy")));
  if (!setPolicy) return;
  DWORD flags = kEnforceRedirectionTrust;
  setPolicy(kProcessRedirectionTrustPolicy, &flags, sizeof flags);  // refused on older systems: nothing to do
}

}  // namespace ravel

#include "settings/process_start.h"

#include "settings/event_texts.h"
#include "settings/process_policy.h"
#include "settings/process_settings.h"
#include "win/event_log.h"
#include "win/mitigation.h"

namespace ravel {

Settings* startProcess() {
  enableRedirectionTrust();
  Settings* settings = loadSettings().release();  // never freed: readers run until the process ends
  installEventWriter(&applicationEventLog());
  // The administrator's policy overrides the user's settings from the start.
  Policy policy = readPolicy(systemPolicyRegistry());
  applyPolicy(policy, *settings);
  logIgnoredPolicy(policy);
  installProcessPolicy(std::move(policy));
  installProcessSettings(settings);
  return settings;
}

}  // namespace ravel

#include "settings/process_start.h"

#include "settings/process_settings.h"
#include "win/mitigation.h"

namespace ravel {

Settings* startProcess() {
  enableRedirectionTrust();
  Settings* settings = loadSettings().release();  // never freed: readers run until the process ends
  installProcessSettings(settings);
  return settings;
}

}  // namespace ravel

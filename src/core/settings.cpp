/*
 * Fills the settings from built-in defaults and environment overrides, then hands out one shared
 * object.
 */
#include "core/settings.hpp"

#include <cstdlib>

namespace core {

Settings DefaultSettings() {
  return Settings{};
}

const Settings& GetSettings() {
  // A local static is initialised once, even with concurrent callers; later environment changes
  // have no effect.
  static const Settings settings = [] {
    Settings s;
    auto override = [](const char* name, std::string& field) {
      const char* v = std::getenv(name);
      if (v != nullptr && *v != '\0') field = v;
    };
    override("QUELTO_SETUP_DEFAULT_BASE_URL", s.defaultBaseURL);
    override("QUELTO_SETUP_CN_BASE_URL", s.cnBaseURL);
    override("QUELTO_SETUP_UPDATE_URL", s.updateURL);
    return s;
  }();
  return settings;
}

}  // namespace core

// Read access to the Windows registry.
//
// Detection reads uninstall entries, packaged-app registrations and the
// persistent PATH and environment values through this interface, so that the
// logic can run against a fake. Reads never fail: a missing key, a missing
// value or a value of another type reads as empty.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Registry {
 public:
  virtual ~Registry() = default;

  /// The string value `name` of key `key` under `hive`: REG_SZ or
  /// REG_EXPAND_SZ as stored (references are not expanded); empty when the
  /// key or value is missing, unreadable or not a string. The hive "HKLM"
  /// (exactly these capitals) is HKEY_LOCAL_MACHINE; any other text is
  /// HKEY_CURRENT_USER.
  virtual std::string StringValue(const std::string& hive, const std::string& key,
                                  const std::string& name) const = 0;
  /// The names of the direct subkeys of `key`; empty when the key cannot be
  /// opened, the names read so far when enumerating fails part way.
  virtual std::vector<std::string> SubKeys(const std::string& hive, const std::string& key) const = 0;
};

/// The registry of this system, in the running program's view (no WOW64 view
/// flags). Null on systems without a registry.
std::shared_ptr<const Registry> NewSystemRegistry();

}  // namespace platform

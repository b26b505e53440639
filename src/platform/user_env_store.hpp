// The store of persistent per-user environment variables.
//
// Planning reads through it, applying writes through it, restoring puts values
// back or removes them. On Windows it is the current user's "Environment"
// registry key; other systems have no store (NewSystemUserEnvStore gives null).
#pragma once

#include <memory>
#include <string>

#include "core/error.hpp"

namespace platform {

class UserEnvStore {
 public:
  virtual ~UserEnvStore() = default;

  /// A stored value; `present` is false (and `value` empty) for an absent variable.
  struct Value {
    std::string value;
    bool present = false;
    /// Stored as an expandable string (REG_EXPAND_SZ): programs that read it
    /// see its %NAME% references replaced. `value` holds them unexpanded.
    bool expandable = false;
  };

  /// Tells running programs that user variables changed. Always succeeds.
  virtual core::Status Broadcast() = 0;
  /// Removes the variable; removing one that does not exist is success.
  virtual core::Status Delete(const std::string& name) = 0;
  /// The value exactly as stored; an absent variable is {"", false} without error.
  virtual core::Result<Value> Get(const std::string& name) = 0;
  /// Creates or overwrites the variable (as a plain string value).
  virtual core::Status Set(const std::string& name, const std::string& value) = 0;
  /// The same as an expandable string, so that a value such as
  /// %USERPROFILE%\bin keeps working when it is put back. A store without
  /// that kind of value stores a plain one.
  virtual core::Status SetExpandable(const std::string& name, const std::string& value) {
    return Set(name, value);
  }
};

/// The real store of this system: the registry store on Windows, null elsewhere.
std::shared_ptr<UserEnvStore> NewSystemUserEnvStore();

}  // namespace platform

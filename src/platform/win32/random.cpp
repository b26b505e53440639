/*
 * Fills a string of n bytes from the system's preferred random generator, or returns an error
 * showing the status in hex.
 */
#include "platform/random.hpp"

#include <windows.h>
#include <bcrypt.h>

#include "core/text.hpp"

namespace platform {

core::Result<std::string> RandomBytes(std::size_t n) {
  std::string out(n, '\0');
  // The flag requires a null algorithm handle.
  NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(n),
                                    BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status != 0) {
    return core::Fail(core::Sprintf("无法取得随机数：状态 0x%08lx", static_cast<unsigned long>(status)));
  }
  return out;
}

}  // namespace platform

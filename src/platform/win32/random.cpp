/*
 * Fills a string with n random bytes from the system's preferred generator, calling
 * BCryptGenRandom through a pointer looked up at run time. The lookup runs once, on the first
 * call, and its outcome is kept: after a failed one, later calls return the same error without
 * trying again.
 */
#include "platform/random.hpp"

#include <windows.h>
#include <bcrypt.h>

#include "core/text.hpp"
#include "platform/win32/system_library.hpp"

namespace platform {

core::Result<std::string> RandomBytes(std::size_t n) {
  // bcrypt.dll from the system folder only (system_library.hpp says why).
  static const auto genRandom = []() -> core::Result<decltype(&::BCryptGenRandom)> {
    auto module = win32::SystemLibrary(L"bcrypt.dll");
    if (!module) return core::Fail(module.error());
    return win32::SystemFunction<decltype(&::BCryptGenRandom)>(*module, "BCryptGenRandom");
  }();
  if (!genRandom) return core::Fail(core::Error::Wrap("无法取得随机数：", genRandom.error()));
  std::string out(n, '\0');
  // The algorithm handle has to be null when the flag asks for the system's preferred generator.
  NTSTATUS status = (*genRandom)(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(n),
                                 BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status != 0) {
    return core::Fail(core::Sprintf("无法取得随机数：状态 0x%08lx", static_cast<unsigned long>(status)));
  }
  return out;
}

}  // namespace platform

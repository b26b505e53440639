// What WinHTTP says about a refused certificate, in the transport's terms.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <optional>

#include "platform/http.hpp"

namespace platform::win32 {

/// The certificate problem behind a failed call: `code` is the call's error,
/// `flags` the WINHTTP_CALLBACK_STATUS_FLAG_* bits of the secure-failure
/// notifications seen for the request. Nothing when the failure is not about
/// the certificate (a handshake that fails for another reason included).
inline std::optional<HttpFailure::Certificate> CertificateProblem(DWORD code, DWORD flags) {
  using Certificate = HttpFailure::Certificate;
  // The most telling reason first: a wrong clock explains an unknown issuer
  // less often than the other way round.
  if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) != 0 ||
      code == ERROR_WINHTTP_SECURE_CERT_DATE_INVALID)
    return Certificate::OutOfDate;
  if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) != 0 || code == ERROR_WINHTTP_SECURE_INVALID_CA)
    return Certificate::UntrustedIssuer;
  if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) != 0 ||
      code == ERROR_WINHTTP_SECURE_CERT_CN_INVALID)
    return Certificate::WrongName;
  if ((flags & (WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED | WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED)) !=
          0 ||
      code == ERROR_WINHTTP_SECURE_CERT_REVOKED || code == ERROR_WINHTTP_SECURE_CERT_REV_FAILED)
    return Certificate::Revoked;
  if ((flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT) != 0 || code == ERROR_WINHTTP_SECURE_INVALID_CERT)
    return Certificate::Unknown;
  return std::nullopt;
}

}  // namespace platform::win32

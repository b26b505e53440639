/*
 * Checks CertificateProblem with a table of error codes, notification flags and the answer
 * expected for them, nullopt standing for a failure that is not about the certificate. Most rows
 * carry the general ERROR_WINHTTP_SECURE_FAILURE, so the flags alone must decide.
 */
#include "platform/win32/secure_failure.hpp"

#include <gtest/gtest.h>

namespace platform::win32 {
namespace {

TEST(CertificateProblem, FromTheSecureFailureFlagsOrTheCallsError) {
  using Certificate = HttpFailure::Certificate;
  struct Case {
    const char* name;
    DWORD code;
    DWORD flags;
    std::optional<Certificate> want;
  };
  // The row with two flags pins the order of the checks: the date is tested before the issuer, so
  // both together give OutOfDate. The rows with flags 0 leave the decision to the code.
  const Case cases[] = {
      {"clock wrong", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID,
       Certificate::OutOfDate},
      {"scanner's own authority", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA,
       Certificate::UntrustedIssuer},
      {"both: the date is told first", ERROR_WINHTTP_SECURE_FAILURE,
       WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID,
       Certificate::OutOfDate},
      {"other name", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID,
       Certificate::WrongName},
      {"revocation unknown", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED,
       Certificate::Revoked},
      {"invalid, no more said", ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT,
       Certificate::Unknown},
      {"error code alone", ERROR_WINHTTP_SECURE_INVALID_CA, 0, Certificate::UntrustedIssuer},
      {"handshake failed otherwise", ERROR_WINHTTP_SECURE_FAILURE,
       WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, std::nullopt},
      {"refused connection", ERROR_WINHTTP_CANNOT_CONNECT, 0, std::nullopt},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the name tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(CertificateProblem(c.code, c.flags), c.want) << c.name;
}

}  // namespace
}  // namespace platform::win32

#include "platform/win32/access_list.hpp"

#include <aclapi.h>
#include <sddl.h>

#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform::win32 {

namespace {

// The string form of the SID of the account the program runs as.
core::Result<std::wstring> userSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return core::Fail(SystemError("OpenProcessToken: ", GetLastError()));
  }
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buf(size, '\0');
  const bool got = size != 0 && GetTokenInformation(token, TokenUser, buf.data(), size, &size);
  const DWORD code = GetLastError();
  CloseHandle(token);
  if (!got) return core::Fail(SystemError("GetTokenInformation: ", code));
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text)) {
    return core::Fail(SystemError("ConvertSidToStringSid: ", GetLastError()));
  }
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

}  // namespace

core::Result<SecurityDescriptor> OwnerOnlySecurity(bool folder) {
  static const core::Result<std::wstring> sid = userSid();
  if (!sid) return core::Fail(sid.error());
  const std::wstring flags = folder ? L"OICI" : L"";
  std::wstring sddl = L"D:P";
  for (const std::wstring& who : {*sid, std::wstring(L"SY"), std::wstring(L"BA")}) {
    sddl += L"(A;" + flags + L";FA;;;" + who + L")";
  }
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr)) {
    return core::Fail(SystemError("ConvertStringSecurityDescriptor: ", GetLastError()));
  }
  return SecurityDescriptor(sd, &LocalFree);
}

AccessList AccessListOf(const std::wstring& path) {
  AccessList list;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &sd) != ERROR_SUCCESS) {
    return list;
  }
  list.owner.reset(sd);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (dacl == nullptr || !GetSecurityDescriptorControl(sd, &control, &revision)) {
    list.owner.reset();
    return list;
  }
  list.dacl = dacl;
  list.isProtected = (control & SE_DACL_PROTECTED) != 0;
  return list;
}

AccessList AccessListIn(PSECURITY_DESCRIPTOR sd) {
  AccessList list;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) || !present ||
      !GetSecurityDescriptorControl(sd, &control, &revision)) {
    return list;
  }
  list.dacl = dacl;
  list.isProtected = (control & SE_DACL_PROTECTED) != 0;
  return list;
}

core::Status SetAccessList(HANDLE h, const AccessList& list, const std::string& path) {
  if (list.dacl == nullptr) return {};
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      (list.isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
  const DWORD code = SetSecurityInfo(h, SE_FILE_OBJECT, what, nullptr, nullptr, list.dacl, nullptr);
  if (code != ERROR_SUCCESS) return core::Fail(SystemError("setacl " + path + ": ", code));
  return {};
}

}  // namespace platform::win32

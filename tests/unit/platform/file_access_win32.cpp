// Access of a file on Windows: its access list, read back as the system holds it.
#include <windows.h>
// After windows.h, whose types it uses.
#include <aclapi.h>

#include "file_access.h"

namespace test_files {
namespace {

bool IsTokenUser(PSID sid) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    BYTE buffer[512];
    DWORD length = 0;
    const bool got = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length) != FALSE;
    CloseHandle(token);
    return got && EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid);
}

bool IsAdministrators(PSID sid) {
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD length = sizeof administrators;
    return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &length) &&
           EqualSid(administrators, sid);
}

}  // namespace

std::string AccessBeyondOwner(const std::string& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                               nullptr, nullptr, &dacl, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) return "GetNamedSecurityInfo failed with " + std::to_string(status);
    std::string fault;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision) || (control & SE_DACL_PROTECTED) == 0)
        fault = "the access list inherits from the folder";
    if (dacl == nullptr) fault = "no access list: everybody may open it";
    for (DWORD i = 0; fault.empty() && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) {
            fault = "an entry cannot be read";
            break;
        }
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        if (!IsTokenUser(sid) && !IsAdministrators(sid)) fault = "an entry lets another account in";
    }
    LocalFree(descriptor);
    return fault;
}

bool AccessIsShown() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
}

}  // namespace test_files

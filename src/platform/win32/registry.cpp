// String values under HKEY_LOCAL_MACHINE through the registry API.
#include <windows.h>

#include <vector>

#include "platform/registry.h"
#include "platform/win32/unique_handle.h"

namespace platform {
namespace {

class SystemRegistry final : public Registry {
public:
    std::optional<std::string> ReadMachineString(std::string_view key,
                                                 std::string_view value_name) const override {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, std::string(key).c_str(), 0, KEY_READ, &opened) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        const win32::UniqueKey handle(opened);
        const std::string name(value_name);
        std::optional<std::string> result;
        std::vector<char> buffer(256);
        for (;;) {
            DWORD type = 0;
            DWORD size = static_cast<DWORD>(buffer.size());
            const LONG status = RegQueryValueExA(handle.get(), name.c_str(), nullptr, &type,
                                                 reinterpret_cast<BYTE*>(buffer.data()), &size);
            if (status == ERROR_MORE_DATA) {
                buffer.resize(size + 1);
                continue;
            }
            if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
                // The stored size may or may not count a terminating NUL.
                std::string value(buffer.data(), size);
                while (!value.empty() && value.back() == '\0')
                    value.pop_back();
                result = std::move(value);
            }
            break;
        }
        return result;
    }

    bool WriteMachineString(std::string_view key, std::string_view value_name,
                            std::string_view value) override {
        HKEY created = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, std::string(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &created, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        const win32::UniqueKey handle(created);
        const std::string data(value);
        const LONG status =
            RegSetValueExA(handle.get(), std::string(value_name).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1));
        return status == ERROR_SUCCESS;
    }
};

}  // namespace

std::unique_ptr<Registry> MakeSystemRegistry() {
    return std::make_unique<SystemRegistry>();
}

}  // namespace platform

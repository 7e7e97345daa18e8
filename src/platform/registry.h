// The machine part of the registry (HKEY_LOCAL_MACHINE). On POSIX every key reads as absent.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Registry {
public:
    virtual ~Registry() = default;
    // A string value under HKEY_LOCAL_MACHINE; an empty value name is the key's default value.
    virtual std::optional<std::string> ReadMachineString(std::string_view key,
                                                         std::string_view value_name) const = 0;
    virtual bool WriteMachineString(std::string_view key, std::string_view value_name,
                                    std::string_view value) = 0;
};

std::unique_ptr<Registry> MakeSystemRegistry();

}  // namespace platform

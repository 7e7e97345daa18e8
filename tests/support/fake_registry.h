// An in-memory registry for tests: values under HKEY_LOCAL_MACHINE by key and value name.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/registry.h"
#include "text/text.h"

namespace testing_support {

class FakeRegistry final : public platform::Registry {
public:
    void Set(std::string_view key, std::string_view value_name, std::string_view value) {
        values_[{text::ToUpper(key), text::ToUpper(value_name)}] = std::string(value);
    }
    std::optional<std::string> ReadMachineString(std::string_view key,
                                                 std::string_view value_name) const override {
        const auto found = values_.find({text::ToUpper(key), text::ToUpper(value_name)});
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    bool WriteMachineString(std::string_view key, std::string_view value_name,
                            std::string_view value) override {
        Set(key, value_name, value);
        return true;
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

}  // namespace testing_support

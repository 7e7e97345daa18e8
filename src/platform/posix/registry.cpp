// POSIX has no registry: every key reads as absent and nothing can be written.
#include "platform/registry.h"

namespace platform {
namespace {

class AbsentRegistry final : public Registry {
public:
    std::optional<std::string> ReadMachineString(std::string_view, std::string_view) const override {
        return std::nullopt;
    }
    bool WriteMachineString(std::string_view, std::string_view, std::string_view) override { return false; }
};

}  // namespace

std::unique_ptr<Registry> MakeSystemRegistry() {
    return std::make_unique<AbsentRegistry>();
}

}  // namespace platform

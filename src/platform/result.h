// A value, or the error that kept it from being made: the code as Windows numbers it (Windows
// Sockets codes in the socket layer) and the system's text for it. New code returns this in
// place of an error code beside an out parameter.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

struct SystemError {
    int code = 0;
    std::string text;
};

template <typename T>
class [[nodiscard]] Result {
    static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, SystemError>,
                  "a Result holds a value, which is not its error");

public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(SystemError error) : state_(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const noexcept { return state_.index() == 0; }

    // Only when ok(): asked of an error, they throw std::bad_variant_access.
    [[nodiscard]] T& Value() & { return std::get<0>(state_); }
    [[nodiscard]] const T& Value() const& { return std::get<0>(state_); }
    [[nodiscard]] T Value() && { return std::get<0>(std::move(state_)); }

    // Only when !ok(); a moved-out error passes on to a Result of another type.
    [[nodiscard]] const SystemError& Error() const& { return std::get<1>(state_); }
    [[nodiscard]] SystemError Error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, SystemError> state_;
};

}  // namespace platform

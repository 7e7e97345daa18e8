// One owner for a system resource that must be released exactly once (a descriptor, a handle, a
// folder listing); each backend names the resource's type and release call in a traits type. For
// the backends only, like the headers that name those traits.
#pragma once

#include <utility>

namespace platform {

// Traits give: using Type; static Type Invalid(); static bool IsValid(Type); static void Close(Type).
template <typename Traits>
class UniqueResource {
public:
    using Type = typename Traits::Type;

    UniqueResource() = default;
    explicit UniqueResource(Type value) noexcept : value_(value) {}
    ~UniqueResource() { Reset(); }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    Type get() const noexcept { return value_; }
    bool valid() const noexcept { return Traits::IsValid(value_); }

    // Hands the resource to the caller, who releases it from now on.
    Type Release() noexcept { return std::exchange(value_, Traits::Invalid()); }
    // Releases what is held, then holds value.
    void Reset(Type value = Traits::Invalid()) noexcept {
        const Type old = std::exchange(value_, value);
        if (Traits::IsValid(old)) Traits::Close(old);
    }

private:
    Type value_ = Traits::Invalid();
};

}  // namespace platform

// The base of the few errors the system raises; each knows its class name, which the operator's
// messages show (for example "Exception %s in Activate. Error is:"%s".").
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

class NamedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual std::string_view ClassName() const = 0;
};

// A file that exists but cannot be opened (for example locked by a writer) ends the request.
class FileOpenError : public NamedError {
public:
    using NamedError::NamedError;
    std::string_view ClassName() const override { return "FileOpenError"; }
};

// The class name of any error caught at the top of a thread.
inline std::string_view ClassNameOf(const std::exception& error) {
    if (const auto* named = dynamic_cast<const NamedError*>(&error)) return named->ClassName();
    return "Exception";
}

}  // namespace text

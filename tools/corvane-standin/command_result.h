// What one command came to: done, with the text of the reply, or refused, with the reason.
#pragma once

#include <string>

namespace standin {

struct CommandResult {
    bool done = false;
    std::string text;
};

inline CommandResult Done(std::string text) {
    return {true, std::move(text)};
}
inline CommandResult Refused(std::string text) {
    return {false, std::move(text)};
}

}  // namespace standin

// Parameters as a failed assertion shows them: "name=value".
#pragma once

#include <ostream>

#include "http/params.h"

namespace http {

inline void PrintTo(const Param& param, std::ostream* out) {
    *out << param.Line();
}

inline void PrintTo(const Params& params, std::ostream* out) {
    *out << "{";
    for (std::size_t i = 0; i < params.size(); ++i)
        *out << (i == 0 ? " \"" : ", \"") << params[i].Line() << "\"";
    *out << " }";
}

}  // namespace http

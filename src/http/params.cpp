// The decoded request parameters.
#include "http/params.h"

#include "text/text.h"

namespace http {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Params::Params(std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) {
        const auto split = text::SplitAt(line, '=');
        Add(std::string(split.before), std::string(split.after));
    }
}

const Param* Params::Find(std::string_view name) const {
    for (const Param& param : params_) {
        if (text::EqualsIgnoreCase(param.name, name)) return &param;
    }
    return nullptr;
}

std::string ParamValue(const Params& params, std::string_view name) {
    const Param* param = params.Find(name);
    return param ? param->value : std::string();
}

bool HasParam(const Params& params, std::string_view name) {
    return params.Find(name) != nullptr;
}

std::string PercentDecode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 2 >= value.size()) break;  // "%" among the last two characters ends the value
        const char first = value[i + 1];
        const char second = value[i + 2];
        const int high = HexValue(first);
        const int low = HexValue(second);
        if (high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if ((first == '\r' && second == '\n') || (first == '\n' && second == '\r')) {
            i += 2;
        } else if (first == '\r' || first == '\n') {
            i += 1;
        } else {
            out += '%';
        }
    }
    return out;
}

void DecodeParameters(std::string_view encoded, Params& params) {
    std::string_view rest = text::TrimView(encoded);
    while (!rest.empty()) {
        const auto split = text::SplitAt(rest, '&');
        const std::string_view item = text::TrimView(split.before);
        rest = text::TrimView(split.after);
        const auto name_value = text::SplitAt(item, '=');
        std::string value(name_value.after);
        for (char& c : value) {
            if (c == '+') c = ' ';
        }
        value = PercentDecode(value);
        if (value.empty()) continue;
        params.Add(std::string(name_value.before), std::move(value));
    }
}

bool ParamIs(const Params& params, std::string_view name, std::string_view value) {
    const Param* param = params.Find(name);
    return param != nullptr && param->value == value;
}

}  // namespace http

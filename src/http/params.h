// The decoded request parameters: an ordered list of names with their values, split once when the
// request is read.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace http {

struct Param {
    std::string name;  // as sent, not decoded
    std::string value;

    // "name=value", as the request log and the system's documents write a parameter.
    std::string Line() const { return name + "=" + value; }
    bool operator==(const Param&) const = default;
};

// Names keep their case and duplicates stay, in the order they were sent; lookups ignore case and
// take the first match.
class Params {
public:
    Params() = default;
    // "name=value" lines, each split at its first "=" (a line without one is a name with no value).
    Params(std::initializer_list<std::string_view> lines);

    void Add(std::string name, std::string value) { params_.push_back({std::move(name), std::move(value)}); }
    void Add(Param param) { params_.push_back(std::move(param)); }
    // The first parameter of that name, without regard to case; none when there is none.
    const Param* Find(std::string_view name) const;

    std::vector<Param>::const_iterator begin() const { return params_.begin(); }
    std::vector<Param>::const_iterator end() const { return params_.end(); }
    std::size_t size() const { return params_.size(); }
    bool empty() const { return params_.empty(); }
    const Param& operator[](std::size_t index) const { return params_[index]; }
    const Param& front() const { return params_.front(); }
    const Param& back() const { return params_.back(); }

    bool operator==(const Params&) const = default;

private:
    std::vector<Param> params_;
};

// The value of the first parameter whose name equals name without regard to case; empty when none.
std::string ParamValue(const Params& params, std::string_view name);
bool HasParam(const Params& params, std::string_view name);
// True when a parameter of that name exists and the value of the first one is exactly value.
bool ParamIs(const Params& params, std::string_view name, std::string_view value);

// Appends the items of a query string or form body: each item is trimmed, its value freed of
// "+" and then percent-decoded; an item whose value is empty is dropped.
void DecodeParameters(std::string_view encoded, Params& params);

// Percent-decoding as the forms need it: "%" with two hex digits is a byte, "%" before a line
// break goes with it, "%" before anything else stays, and "%" among the last two characters ends
// the value.
std::string PercentDecode(std::string_view value);

}  // namespace http

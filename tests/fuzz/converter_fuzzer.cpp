// The conversion loop over a converter that the input plays: each call takes and gives what the
// input says, and some calls lie about their pointers and counters. The loop must stay inside its
// buffers, hand the converter a consistent view, and keep exactly what the calls before the first
// lie wrote.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/iconv.h"

namespace {

// As much as one call may give for nothing taken: a character's worth, as a real converter does.
constexpr std::size_t kMostPerCall = 32;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "converter_fuzzer: %s\n", what);
    abort();
}

enum class Lie : std::uint8_t {
    kNone,
    kOutputPastRoom,
    kOutputCountOff,
    kOutputBackwards,
    kInputPastRoom,
    kInputCountOff
};

class PlayedConverter {
public:
    PlayedConverter(FuzzedDataProvider& script, std::string_view text) : script_(script), text_(text) {}

    std::size_t operator()(char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
        if (ended_) Fail("a call after a lie");
        if (out == nullptr || out_left == nullptr || *out == nullptr) Fail("no output buffer");
        if (++calls_ > 100000) Fail("the loop does not end");
        std::size_t take = 0;
        if (in != nullptr) {
            if (in_left == nullptr) Fail("an input pointer without its count");
            const char* const end = text_.data() + text_.size();
            if (*in < text_.data() || *in > end || *in_left != static_cast<std::size_t>(end - *in))
                Fail("the input handed over disagrees with the text");
            if (*in < last_in_) Fail("the input went backwards");
            last_in_ = *in;
        }
        if (script_.remaining_bytes() == 0) {
            // The script is over: one byte for each byte, to the end.
            take = in != nullptr && *out_left > 0 ? std::min<std::size_t>(*in_left, 1) : 0;
            Give(in, in_left, out, out_left, take, take);
            return take > 0 ? 0 : static_cast<std::size_t>(-1);
        }
        if (in != nullptr) take = script_.ConsumeIntegralInRange<std::size_t>(0, *in_left);
        const std::size_t most = std::min(*out_left, kMostPerCall * (take + 1));
        const std::size_t give = script_.ConsumeIntegralInRange<std::size_t>(0, most);
        const bool failed = script_.ConsumeBool();
        // One call in ten lies; a call that returns the target to its initial state has no input
        // to lie about.
        const std::uint8_t lies = in != nullptr ? 5 : 3;
        const Lie lie = script_.ConsumeIntegralInRange<std::uint8_t>(0, 9) != 0
                            ? Lie::kNone
                            : static_cast<Lie>(script_.ConsumeIntegralInRange<std::uint8_t>(1, lies));
        Give(in, in_left, out, out_left, take, give);
        if (lie != Lie::kNone) {
            // Nothing of this call is to be kept, and no call is to follow it.
            expected_.resize(expected_.size() - give);
            ended_ = true;
        }
        switch (lie) {
            case Lie::kNone:
                break;
            case Lie::kOutputPastRoom:
                *out += *out_left + 1;
                *out_left = 0;
                break;
            case Lie::kOutputCountOff:
                *out_left += 1;
                break;
            case Lie::kOutputBackwards:
                *out -= give + 1;
                break;
            case Lie::kInputPastRoom:
                *in += *in_left + 1;
                *in_left = 0;
                break;
            case Lie::kInputCountOff:
                *in_left += 1;
                break;
        }
        return failed ? static_cast<std::size_t>(-1) : 0;
    }

    const std::string& Expected() const { return expected_; }

private:
    // Takes take bytes and writes give bytes, honestly.
    void Give(char** in, std::size_t* in_left, char** out, std::size_t* out_left, std::size_t take,
              std::size_t give) {
        for (std::size_t i = 0; i < give; ++i) {
            const char c = static_cast<char>('a' + written_++ % 26);
            (*out)[i] = c;
            expected_ += c;
        }
        *out += give;
        *out_left -= give;
        if (in != nullptr) {
            *in += take;
            *in_left -= take;
        }
    }

    FuzzedDataProvider& script_;
    std::string_view text_;
    const char* last_in_ = nullptr;
    std::string expected_;
    std::size_t written_ = 0;
    std::size_t calls_ = 0;
    bool ended_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider script(data, size);
    const std::size_t skip_unit = script.ConsumeIntegralInRange<std::size_t>(0, 4);
    const std::string text = script.ConsumeRandomLengthString(4096);
    PlayedConverter converter(script, text);
    const std::string converted = platform::RunConverter(
        text, skip_unit, [&converter](char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
            return converter(in, in_left, out, out_left);
        });
    if (converted != converter.Expected()) Fail("the result is not what the trusted calls wrote");
    return 0;
}

// The transfer decoder for bodies in pieces.
#include "mail/transfer_decoder.h"

#include "mail/transfer_codecs.h"

namespace mail {
namespace {

constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A UU or XX line gives at most 63 bytes from the 85 characters after its count; the decoder
// reads nothing further, so a longer line decodes as its start does.
constexpr std::size_t kEncodedLineRead = 128;

// Written without branches, so that the compiler counts many characters at once.
std::size_t CountBase64Characters(std::string_view piece) {
    std::size_t count = 0;
    for (const char c : piece) {
        const auto byte = static_cast<unsigned char>(c);
        const auto letter = static_cast<unsigned char>((byte | 0x20) - 'a') < 26;
        const auto digit = static_cast<unsigned char>(byte - '0') < 10;
        count += static_cast<std::size_t>(letter | digit | (byte == '+') | (byte == '/'));
    }
    return count;
}

}  // namespace

void TransferDecoder::Append(std::string_view piece, std::string& out) {
    switch (kind_) {
        case TransferKind::ekBase64:
            base64_.Append(piece, out);
            break;
        case TransferKind::ekQuotedPrintable:
            AppendQuotedPrintable(piece, out);
            break;
        case TransferKind::ekUU:
        case TransferKind::ekXX:
            AppendEncodedLines(piece, out);
            break;
        case TransferKind::ekSevenBit:
        case TransferKind::ekEightBit:
            out.append(piece);
            break;
    }
}

void TransferDecoder::Finish(std::string& out) {
    switch (kind_) {
        case TransferKind::ekBase64:
            base64_.Finish(out);
            break;
        case TransferKind::ekQuotedPrintable:
            // An "=" in the last two positions ends the output.
            held_.clear();
            break;
        case TransferKind::ekUU:
        case TransferKind::ekXX:
            if (line_length_ > 0) EndEncodedLine(out);
            break;
        case TransferKind::ekSevenBit:
        case TransferKind::ekEightBit:
            break;
    }
}

std::size_t TransferDecoder::Count(std::string_view piece) {
    switch (kind_) {
        case TransferKind::ekBase64: {
            const std::size_t all = base64_left_over_ + CountBase64Characters(piece);
            base64_left_over_ = all % 4;
            return all / 4 * 3;
        }
        case TransferKind::ekSevenBit:
        case TransferKind::ekEightBit:
            return piece.size();
        default:
            scratch_.clear();
            Append(piece, scratch_);
            return scratch_.size();
    }
}

std::size_t TransferDecoder::FinishCount() {
    if (kind_ == TransferKind::ekBase64) {
        // Three characters left over give two bytes, two give one, one gives none.
        const std::size_t left_over = base64_left_over_;
        base64_left_over_ = 0;
        return left_over > 1 ? left_over - 1 : 0;
    }
    scratch_.clear();
    Finish(scratch_);
    return scratch_.size();
}

void TransferDecoder::AppendQuotedPrintable(std::string_view piece, std::string& out) {
    if (!held_.empty()) {
        while (held_.size() < 3 && !piece.empty()) {
            held_.push_back(piece.front());
            piece.remove_prefix(1);
        }
        if (held_.size() < 3) return;
        const char first = held_[1];
        const char second = held_[2];
        std::size_t taken = 3;
        const bool soft_break_of_two = (first == '\r' && second == '\n') || (first == '\n' && second == '\r');
        if (soft_break_of_two) {
            // All three go.
        } else if (first == '\r' || first == '\n') {
            taken = 2;
        } else if (HexValue(first) >= 0 && HexValue(second) >= 0) {
            out.push_back(static_cast<char>(HexValue(first) * 16 + HexValue(second)));
        } else {
            out.push_back('=');
            taken = 1;
        }
        // What the "=" did not take is read again, and may hold an "=" of its own.
        const std::string again = held_.substr(taken);
        held_.clear();
        AppendQuotedPrintable(again, out);
        if (!held_.empty()) {
            AppendQuotedPrintable(piece, out);
            return;
        }
    }
    const std::size_t n = piece.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t equals = piece.find('=', i);
        if (equals == std::string_view::npos) {
            out.append(piece.substr(i));
            return;
        }
        out.append(piece.substr(i, equals - i));
        i = equals;
        if (i + 2 >= n) {
            held_.assign(piece.substr(i));
            return;
        }
        const char first = piece[i + 1];
        const char second = piece[i + 2];
        if ((first == '\r' && second == '\n') || (first == '\n' && second == '\r')) {
            i += 3;
        } else if (first == '\r' || first == '\n') {
            i += 2;
        } else if (HexValue(first) >= 0 && HexValue(second) >= 0) {
            out.push_back(static_cast<char>(HexValue(first) * 16 + HexValue(second)));
            i += 3;
        } else {
            out.push_back('=');
            ++i;
        }
    }
}

void TransferDecoder::AppendEncodedLines(std::string_view piece, std::string& out) {
    for (const char c : piece) {
        if (c == '\n' && after_cr_) {
            after_cr_ = false;
            continue;
        }
        after_cr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            EndEncodedLine(out);
            continue;
        }
        if (line_start_.size() < kEncodedLineRead) line_start_.push_back(c);
        ++line_length_;
    }
}

void TransferDecoder::EndEncodedLine(std::string& out) {
    out += kind_ == TransferKind::ekUU ? DecodeUULine(line_start_) : DecodeXXLine(line_start_);
    line_start_.clear();
    line_length_ = 0;
}

}  // namespace mail

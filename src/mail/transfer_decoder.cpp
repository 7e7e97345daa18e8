// The transfer decoder for bodies in pieces.
#include "mail/transfer_decoder.h"

#include "mail/transfer_codecs.h"

namespace mail {
namespace {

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
            quoted_printable_.Append(piece, out);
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
            quoted_printable_.Finish();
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

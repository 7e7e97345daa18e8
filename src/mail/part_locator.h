// The part of a stored message at one walk position, found by reading the file line by line
// with the parser's rules (the same parts, numbered the same way), and then its body's lines.
// What it holds is bounded: the header fields the part's content type depends on, and one
// delimiter per open multipart.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mail/mail_locale.h"
#include "mail/message_lines.h"
#include "mail/mime_part.h"

namespace mail {

// The longest content field held; a longer one, and the rare shapes only the whole message's
// lines can settle, leave the part to the loaded message.
constexpr std::size_t kMaxHeldHeaderField = 65536;

class PartLocator {
public:
    enum class Outcome { kFound, kNotFound, kNeedsWholeMessage };

    // The lines must outlive the locator. A wanted position below 0 finds no part: the walk then
    // goes through them all.
    PartLocator(MessageLines& lines, const MailLocale& locale, int wanted);

    // Told each part the walk reads, with its content fields, in walk order.
    void OnEveryPart(std::function<void(const TMimePart&)> visit) { visit_ = std::move(visit); }

    // Reads up to the wanted part's body.
    Outcome Locate();
    // The wanted part's fields, as the walk's pick copies them; a part never filled when there
    // is none.
    TMimePart& Picked() { return *picked_; }
    // Whether the body has another line, which is then the current line of the lines.
    bool BodyLineFollows();
    // Whether a line that starts with "-" may end the body, as a multipart's delimiter.
    bool InsideMultipart() const { return !delimiters_.empty(); }

private:
    enum class Step { kGoOn, kFound, kNeedsWholeMessage };

    Step ScanPart(int depth, int position);
    Step ReadHeader(std::vector<std::string>& content_fields);
    // Whether the current line starts with one of the first count delimiters, or none is left.
    bool SpanEnds(std::size_t count);
    bool SpanEnds() { return SpanEnds(delimiters_.size()); }
    // Moves past the current line; whether it is the text once trailing blanks are cut off.
    bool SkipLineThatIs(const std::string& text);

    MessageLines& lines_;
    const MailLocale& locale_;
    int wanted_;
    int next_position_ = 1;
    std::size_t parts_left_ = kMaxMimeParts;
    std::vector<std::string> delimiters_;  // of the multiparts whose parts are being read
    std::unique_ptr<TMimePart> picked_;
    Outcome outcome_ = Outcome::kNotFound;
    bool body_empty_ = false;  // an encapsulated message's body: its message is its child
    std::function<void(const TMimePart&)> visit_;
};

}  // namespace mail

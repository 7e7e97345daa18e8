// The header fields that a list of messages shows (From, Subject, Date), read from the message's
// first lines alone, in bounded pieces, as the loaded message would read them from its header.
#pragma once

#include "mail/message_lines.h"
#include "mail/mime_message.h"

namespace mail {

// Fills header from the fields of the header that starts the lines, each held to at most
// kMaxHeldHeaderField bytes; reads no further than the line that ends the header. To is left
// empty.
void ReadHeaderFields(MessageLines& lines, TMessHeader& header);

}  // namespace mail

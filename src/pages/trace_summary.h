// The answer a message trace gives first: how its delivery stands, as far as its lines tell.
#pragma once

#include <span>
#include <string_view>

#include "corvane/log_search.h"
#include "pages/html.h"

namespace pages {

// One paragraph for the lines of the trace of traced, in time order (stamps set): the last reply a
// host gave to a delivery of it (delivered, waiting for retry, refused for good), with the attempts
// counted by the connections logged; or the postponed local deliveries; or that no line says how
// its delivery went, or that no line names it. Only what the lines say, never a guess.
Html TraceSummary(std::string_view traced, std::span<const corvane::LogSearchMatch> lines);

}  // namespace pages

// The log pages' forms to search the logs and to trace a message, and what they find.
#pragma once

#include <string_view>

#include "corvane/log_search.h"
#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// The search form, filled in from the request, its module preset to module (empty: every log);
// with_trace adds the message trace's form.
Html LogSearchForms(const PageRequest& request, const http::Params& params, std::string_view module,
                    bool with_trace);

// The lines the request's search ("find") or trace ("trace") finds; nothing when it asks for
// neither.
Html LogSearchResults(const PageRequest& request, const http::Params& params);

// The address of the trace of a queued message, over the days a message may have waited.
std::string QueueTraceAddress(std::string_view id);

// The search the page runs: its text from the parameter named (cut as the page cuts it), the
// module (with_module) and the days, as the page takes them; and its matches.
corvane::LogSearchQuery LogSearchQueryOf(const http::Params& params, std::string_view text_param,
                                         bool with_module);
corvane::LogSearchResult RunLogSearch(const PageRequest& request, const corvane::LogSearchQuery& query);

}  // namespace pages

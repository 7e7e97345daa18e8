// The content of the status page's queue section: each queue's message list and its counts.
#pragma once

#include "corvane/queue_report.h"
#include "pages/html.h"

namespace pages {

// The queue lines come from control files, so they are escaped; a queue without a report shows
// nothing, not even its heading.
Html RenderQueueReport(const corvane::QueueReport& report);

}  // namespace pages

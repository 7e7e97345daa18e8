// The daily summary of a Holdgate log under the log's newest entries on the status page.
#pragma once

#include "corvane/log_files.h"
#include "pages/html.h"

namespace pages {

// The heading with the log's first and last stamp, one block per day that a click on the date
// shows or hides, then the totals. The days' keys and the stamps come from the log, so they are
// escaped wherever they go.
Html RenderLogSummary(const corvane::HoldgateSummary& summary);

}  // namespace pages

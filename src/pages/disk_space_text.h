// The disk that holds the mailboxes, as the status page shows it: gigabytes in words and a bar of
// the space in use.
#pragma once

#include <string_view>

#include "pages/html.h"
#include "platform/files.h"

namespace pages {

// "Drive C: 123.4 GB free of 500.0 GB (24 percent)." and the bar; a space not known, or too small to
// give a share, says so without a bar.
Html DiskSpaceText(std::string_view drive, const platform::DiskSpace& space);

}  // namespace pages

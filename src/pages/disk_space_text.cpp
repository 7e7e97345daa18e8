// The disk's space in words.
#include "pages/disk_space_text.h"

#include <cstdint>
#include <string>

namespace pages {
namespace {

// Gigabytes as Windows counts them (1024 MB), with one decimal, rounded down.
std::string Gigabytes(std::int64_t bytes) {
    constexpr std::int64_t kTenthOfGigabyte = std::int64_t{1} << 30;
    const std::int64_t tenths = bytes * 10 / kTenthOfGigabyte;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
}

}  // namespace

Html DiskSpaceText(std::string_view drive, const platform::DiskSpace& space) {
    Html html("<p class=\"disk\">");
    if (!drive.empty()) html << "Drive " << drive << " ";
    if (space.total < 100 || space.free < 0 || space.free > space.total) {
        html << (drive.empty() ? Markup("The free space is not known.</p>")
                               : Markup("the free space is not known.</p>"));
        return html;
    }
    const std::int64_t free_percent = space.free / (space.total / 100);
    const std::int64_t used_percent = 100 - free_percent;
    html << Gigabytes(space.free) << " free of " << Gigabytes(space.total) << " (" << free_percent
         << " percent).</p>\r\n<meter class=\"disk\" min=\"0\" max=\"100\" low=\"80\" high=\"90\" "
            "optimum=\"0\" value=\""
         << used_percent << "\" aria-label=\"Space in use\">" << used_percent << " percent in use</meter>";
    return html;
}

}  // namespace pages

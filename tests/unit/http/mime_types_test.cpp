#include "http/mime_types.h"

#include <gtest/gtest.h>

namespace {

TEST(MimeTypeOf, FollowsTheTableWithItsCase) {
    struct Case {
        const char* name;
        const char* type;
    };
    const Case cases[] = {
        {"index.html", "text/html"},
        {"INDEX.HTM", "text/html"},
        {"up.gif", "image/GIF"},
        {"photo.JPG", "image/JPEG"},
        {"photo.jpeg", "image/JPEG"},
        {"clip.mp3", "audio/mpeg"},
        {"paper.pdf", "application/PDF"},
        {"letter.wpd", "application/Wordperfect5.1"},
        {"movie.qt", "video/quicktime"},
        {"notes.txt", "application/octet-stream"},
        {"corvane.css", "text/css"},
        {"logfilter.js", "text/javascript"},
        {"LOGO.SVG", "image/svg+xml"},
        {"favicon.ico", "image/x-icon"},
        {"manifest.json", "application/json"},
        {"logfilter.jsx", "application/octet-stream"},  // an extension is matched whole
        {"archive.tar.zip", "application/ZIP"},
        {"C:\\web\\dir.gif\\README", "application/octet-stream"},  // the extension is the last element's
        {"/srv/web/GIF", "image/GIF"},                             // no extension: the whole name decides
        {"noextension", "application/octet-stream"},
        {"trailingdot.", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(http::MimeTypeOf(c.name), c.type);
    }
}

}  // namespace

#include "text/path_component.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsInsideFolder, ComparesWholeComponentsWithTheFileSystemsRuleForCase) {
    struct Case {
        const char* folder;
        const char* path;
        bool inside_ignoring_case;
        bool inside_with_case;
    };
    const Case cases[] = {
        {"/srv/web", "/srv/web/index.html", true, true},
        {"/srv/web/", "/srv/web/a/b.gif", true, true},
        {"/srv/web", "/srv/WEB/x", true, false},
        {"/srv/web", "/srv/web2/x", false, false},
        {"/srv/web", "/srv/x", false, false},
        {"/srv/web", "/srv/web", true, true},
        {"C:\\httpserver\\web", "C:\\HTTPSERVER\\web\\x.gif", true, false},
        {"C:\\httpserver\\web", "C:\\httpserver\\webx\\x.gif", false, false},
        {"C:\\web", "D:\\web\\x", false, false},
        {"/C:/web", "C:\\web\\x", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.path);
        EXPECT_EQ(text::IsInsideFolder(c.folder, c.path, true), c.inside_ignoring_case);
        EXPECT_EQ(text::IsInsideFolder(c.folder, c.path, false), c.inside_with_case);
    }
}

}  // namespace

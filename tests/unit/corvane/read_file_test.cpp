#include "corvane/read_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(ReadFileToString, GivesTheTextUpToTheFirstNulAndNothingForWhatCannotBeRead) {
    testing_support::TempDir dir;
    dir.Write("plain.html", "<html>\r\nbody\r\n</html>");
    dir.Write("with-zero.html", std::string("head\0tail", 9));
    dir.Write("empty.html", "");
    dir.MakeFolder("folder");
    const platform::Files files;
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {(dir.path() / "plain.html").string(), "<html>\r\nbody\r\n</html>"},
        {(dir.path() / "with-zero.html").string(), "head"},
        {(dir.path() / "empty.html").string(), ""},
        {(dir.path() / "missing.html").string(), ""},
        {(dir.path() / "folder").string(), ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(corvane::ReadFileToString(files, c.name), c.text);
    }
}

}  // namespace

#include "http/params.h"

#include <gtest/gtest.h>

#include "support/params_printer.h"

namespace {

using Lines = std::vector<std::string>;

TEST(DecodeParameters, DecodesValuesKeepsNamesAndDropsEmptyValues) {
    struct Case {
        std::string encoded;
        http::Params params;
    };
    const Case cases[] = {
        {"a=1&b=&c=x+y%21", {"a=1", "c=x y!"}},
        {"v=%41%4", {"v=A"}},  // an incomplete sequence at the end is dropped
        {"v=100%", {"v=100"}},
        {"v=%zz", {"v=%zz"}},
        {"v=%2B%2b", {"v=++"}},  // a plus sent encoded stays a plus
        {"first+name=a%20b", {"first+name=a b"}},
        {"n%41me=x", {"n%41me=x"}},
        {"v=a%\r\nb&w=c%\nd&x=e%\rf&y=g%\n\rh", {"v=ab", "w=cd", "x=ef", "y=gh"}},
        {"v=%0D%0A", {"v=\r\n"}},
        {"  a = 1  &   b=2 ", {"a = 1", "b=2"}},
        {"flag&a=1&&a=2&", {"a=1", "a=2"}},
        {"v=x=y", {"v=x=y"}},
        {"v=%", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        http::Params params;
        http::DecodeParameters(c.encoded, params);
        EXPECT_EQ(params, c.params);
    }
}

TEST(ParamValue, FindsTheFirstLineWithTheNameWithoutRegardToCase) {
    const http::Params params = {"Action=tools", "action=users", "service=a=b", "empty="};
    EXPECT_EQ(http::ParamValue(params, "ACTION"), "tools");
    EXPECT_EQ(http::ParamValue(params, "service"), "a=b");
    EXPECT_EQ(http::ParamValue(params, "missing"), "");
    EXPECT_TRUE(http::HasParam(params, "Empty"));
    EXPECT_FALSE(http::HasParam(params, "serv"));
}

}  // namespace

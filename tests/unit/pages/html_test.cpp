#include "pages/html.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Only a literal is markup: text made at run time cannot pass for it.
static_assert(std::is_constructible_v<pages::Markup, const char (&)[4]>);
static_assert(!std::is_constructible_v<pages::Markup, const char*>);
static_assert(!std::is_constructible_v<pages::Markup, std::string>);
static_assert(!std::is_constructible_v<pages::Markup, std::string_view>);

TEST(Html, FixedTextStandsAndEveryValueIsEscaped) {
    const std::string value = "<b title=\"x\">Tom & 'Jerry'</b>";
    pages::Html inner;
    inner << "<u>" << std::string_view("a<b") << "</u>";

    pages::Html html("<p>");
    html << value << -42 << std::size_t{7} << inner << "</p>";
    EXPECT_EQ(html.str(),
              "<p>&lt;b title=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/b&gt;-427<u>a&lt;b</u></p>");
    EXPECT_EQ(pages::Html::Trusted("<b>as written</b>").str(), "<b>as written</b>");
}

}  // namespace

#include "http/auth.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrentUserOf, IsTheAuthenticatedOneCutTo80) {
    http::Request request;
    request.user = std::string(100, 'u');
    EXPECT_EQ(http::CurrentUserOf(request, true), std::string(80, 'u'));
    EXPECT_EQ(http::CurrentUserOf(request, false), "");
}

}  // namespace

/*
 * Checks that Result holds either a value or an Error's text. Truth tests and ok() tell which it
 * holds, * and value() reach the value, and error() gives the text. Result<> carries no value and
 * even holds move-only types.
 */
#include "platform/result.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

Result<int> half(int n)
{
    if (n % 2)
        return Error{std::to_string(n) + " is odd"};
    return n / 2;
}

Result<> check(bool good)
{
    if (!good)
        return Error{"bad"};
    return {};
}

TEST(Result, CarriesTheValueOrTheErrorText)
{
    const Result<int> even = half(8);
    ASSERT_TRUE(even);
    EXPECT_EQ(*even, 4);

    const Result<int> odd = half(3);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error(), "3 is odd");

    EXPECT_TRUE(check(true).ok());
    EXPECT_EQ(check(false).error(), "bad");
}

TEST(Result, HoldsMoveOnlyValues)
{
    Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
    ASSERT_TRUE(r);
    std::unique_ptr<int> taken = std::move(r.value());
    EXPECT_EQ(*taken, 7);
}

}  // namespace

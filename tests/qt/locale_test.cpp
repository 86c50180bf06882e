// The program's numbers once the toolkit has switched the C library to the
// user's locale: run with LC_ALL set to a locale that writes a decimal comma.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "draw/trandom.h"
#include "platform/text.h"

TEST(UserLocale, ToolkitSwitchedTheCLibraryYetNumbersReadAsInTheCLocale) {
    ASSERT_STREQ(std::localeconv()->decimal_point, ",")
        << "run this test under a locale with a decimal comma, as the toolkit sets it up";
    EXPECT_EQ(platform::realText(91791541.396967605), "91791541.396967605");
    EXPECT_EQ(wholeByText(2.5), 3);
    EXPECT_EQ(wholeByText(-2.7), -2);
    EXPECT_EQ(wholeByText(0.000096), 1);
    EXPECT_EQ(wholeByText(89.5), 90);
}

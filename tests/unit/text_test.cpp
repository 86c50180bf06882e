#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <tuple>

#include "platform/text.h"
#include "test_support.h"

namespace {

struct RealTextCase {
    double value;
    const char* text;
    friend std::ostream& operator<<(std::ostream& out, const RealTextCase& c) { return out << c.text; }
};

// Plain notation from 1e-4 up to just below 1e17, always with a point and all
// 17 digits; exponent notation elsewhere, its exponent two digits at least.
const RealTextCase kRealTextCases[] = {
    {2.45, "2.4500000000000002"},
    {0.0, "0.0000000000000000"},
    {-2.2, "-2.2000000000000002"},
    {91791541.396967605, "91791541.396967605"},
    {82.00000022, "82.000000220000004"},
    {0.0001, "0.00010000000000000000"},
    {0.000096, "9.6000000000000002e-05"},
    {1e16, "10000000000000000."},
    {99999999999999984.0, "99999999999999984."},
    {1e17, "1.0000000000000000e+17"},
    // rounding to 17 digits carries into the next power of ten
    {9.99999999999999999e16, "1.0000000000000000e+17"},
    {0x1.6849b86a12b9bp-47, "1.0000000000000000e-14"},  // 9.99999999999999998819e-15
    {0x1.7688bb5394c25p+325, "1.0000000000000000e+98"},  // 9.99999999999999997690e+97
    // exactly half way at the 18th digit: to the even 17th
    {1000000000000000.25, "1000000000000000.2"},
    {1000000000000000.75, "1000000000000000.8"},
    {0x1p-25, "2.9802322387695312e-08"},  // 2.98023223876953125e-08
    {0x3p-25, "8.9406967163085938e-08"},  // 8.94069671630859375e-08
    // a 5 with more digits after it is past half, whatever the 17th digit
    {35184372088832.2265625, "35184372088832.227"},
    // fewer than 17 exact digits: zeros fill up to 17
    {0.5, "0.50000000000000000"},
    {-0.0, "-0.0000000000000000"},
    // the ends of the range
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
    // (2^53 - 1) * 2^-1074: the most exact digits any double has
    {0x1.fffffffffffffp-1022, "4.4501477170144023e-308"},
    {-1.5e-300, "-1.5000000000000001e-300"},
    {std::numeric_limits<double>::denorm_min(), "4.9406564584124654e-324"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
};

class RealText : public ::testing::TestWithParam<std::tuple<testing_support::ProcessLocale, RealTextCase>> {};

TEST_P(RealText, IsTheSameWhateverTheProcessLocale) {
    const auto& [locale, expected] = GetParam();
    testing_support::LocaleSwitch switched(locale);
    EXPECT_EQ(platform::realText(expected.value), expected.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealText,
                         ::testing::Combine(::testing::ValuesIn(testing_support::kProcessLocales),
                                            ::testing::ValuesIn(kRealTextCases)));

}  // namespace

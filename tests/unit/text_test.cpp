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

// Number-to-text conversions, identical on every platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// printf-style "%#.17lg": 17 significant digits, point and trailing zeros kept.
std::string realText(double value);

// Plain decimal, a minus sign for negatives, no padding.
std::u16string decimalText(std::int64_t value);

}  // namespace platform

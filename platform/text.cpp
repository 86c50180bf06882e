#include "platform/text.h"

#include <cstdio>

namespace platform {

std::string realText(double value) {
    // Widest case: sign, 17 digits, point, "e+308", or "inf"/"nan".
    char buffer[40];
    const int length = std::snprintf(buffer, sizeof buffer, "%#.17lg", value);
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0u);
}

std::u16string decimalText(std::int64_t value) {
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

}  // namespace platform

#include "platform/text.h"

#include <charconv>
#include <cmath>

namespace platform {
namespace {

constexpr int kSignificant = 17;

// Decimal exponent as printed after the 'e' of a scientific form.
int exponentOf(const char* text, const char* end) {
    const char* e = text;
    while (e != end && *e != 'e') ++e;
    int exponent = 0;
    const char* digits = e == end ? end : e + 1;
    if (digits != end && *digits == '+') ++digits;  // from_chars takes '-' only
    std::from_chars(digits, end, exponent);
    return exponent;
}

}  // namespace

// Written with to_chars rather than printf: the C library's printf takes its
// decimal point from the process locale, which a toolkit may switch at any time.
std::string realText(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    // Widest case: sign, "0.0000" and 17 digits, or sign, 17 digits, point, "e-308".
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    // The scientific form rounded to 17 digits decides the notation, as %g does.
    const auto scientific = std::to_chars(buffer, end, value, std::chars_format::scientific, kSignificant - 1);
    const int exponent = exponentOf(buffer, scientific.ptr);
    if (exponent < -4 || exponent >= kSignificant) return std::string(buffer, scientific.ptr);

    const int decimals = kSignificant - 1 - exponent;
    const auto fixed = std::to_chars(buffer, end, value, std::chars_format::fixed, decimals);
    std::string text(buffer, fixed.ptr);
    if (decimals == 0) text += '.';  // the '#' flag: the point is always written
    return text;
}

std::u16string decimalText(std::int64_t value) {
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

}  // namespace platform

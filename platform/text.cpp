#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr int kSignificant = 17;

// The widest exact value a double holds, (2^53 - 1) * 2^-1074, has 767 digits.
constexpr int kMostDigits = 767;

// A natural number in base 10^9, least significant limb first: the limbs
// read straight off as decimal digits.
class Natural {
public:
    explicit Natural(std::uint64_t value) {
        do {
            limbs[size++] = static_cast<std::uint32_t>(value % kBase);
            value /= kBase;
        } while (value != 0);
    }

    // Multiplies by base^count, gathering as many powers as fit in one 32-bit factor.
    void multiplyByPower(std::uint32_t base, int count) {
        std::uint32_t factor = 1;
        for (; count > 0; --count) {
            if (factor > UINT32_MAX / base) {
                multiply(factor);
                factor = 1;
            }
            factor *= base;
        }
        multiply(factor);
    }

    // Most significant digit first, no leading zeros; returns how many were written.
    int writeDigits(char* out) const {
        const std::uint32_t top = limbs[size - 1];
        int count = 1;  // the top limb's digits, then every lower limb's nine
        for (std::uint32_t rest = top / 10; rest != 0; rest /= 10) ++count;
        writeLimb(out, top, count);
        for (int i = size - 2; i >= 0; --i, count += kLimbDigits) writeLimb(out + count, limbs[i], kLimbDigits);
        return count;
    }

private:
    static constexpr std::uint32_t kBase = 1000000000;
    static constexpr int kLimbDigits = 9;

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size; ++i) {
            // At most (10^9 - 1) * (2^32 - 1) plus a carry below 2^33: far inside 64 bits.
            const std::uint64_t product = std::uint64_t{limbs[i]} * factor + carry;
            limbs[i] = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        for (; carry != 0; carry /= kBase) limbs[size++] = static_cast<std::uint32_t>(carry % kBase);
    }

    // The last `digits` digits of the limb, leading zeros included.
    static void writeLimb(char* out, std::uint32_t limb, int digits) {
        for (int i = digits - 1; i >= 0; --i, limb /= 10) out[i] = static_cast<char>('0' + limb % 10);
    }

    std::uint32_t limbs[(kMostDigits + kLimbDigits - 1) / kLimbDigits];
    int size = 0;
};

// Significant digits, and the power of ten of the first one.
struct Digits {
    char text[kMostDigits];
    int count;
    int exponent;
};

// Every digit of a finite, non-negative double's binary value m * 2^e.
Digits exactDigits(double magnitude) {
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);  // the sign bit is clear
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int binaryExponent = -1074;  // subnormal: no implicit leading bit
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        binaryExponent = biased - 1075;
    }

    // For e < 0, m * 2^e = m * 5^-e / 10^-e: the same digits as m * 5^-e, the point -e places in.
    Natural whole(mantissa);
    int pointShift = 0;
    if (binaryExponent >= 0) {
        whole.multiplyByPower(2, binaryExponent);
    } else if (mantissa != 0) {  // zero keeps exponent 0, as printf writes it
        whole.multiplyByPower(5, -binaryExponent);
        pointShift = -binaryExponent;
    }

    Digits digits;
    digits.count = whole.writeDigits(digits.text);
    digits.exponent = digits.count - 1 - pointShift;
    return digits;
}

// To 17 digits on the exact value, half to even as printf rounds by default;
// a carry out of the first digit makes it the next power of ten.
void roundToSignificant(Digits& digits) {
    if (digits.count <= kSignificant) {
        std::fill(digits.text + digits.count, digits.text + kSignificant, '0');
        digits.count = kSignificant;
        return;
    }
    const char* const dropped = digits.text + kSignificant;
    const char* const end = digits.text + digits.count;
    const bool pastHalf = std::any_of(dropped + 1, end, [](char digit) { return digit != '0'; });
    const bool lastIsOdd = (digits.text[kSignificant - 1] - '0') % 2 != 0;
    digits.count = kSignificant;
    if (*dropped < '5' || (*dropped == '5' && !pastHalf && !lastIsOdd)) return;

    int i = kSignificant - 1;
    for (; i >= 0 && digits.text[i] == '9'; --i) digits.text[i] = '0';
    if (i >= 0) {
        ++digits.text[i];
    } else {
        digits.text[0] = '1';
        ++digits.exponent;
    }
}

}  // namespace

// Written without printf: the C library's printf takes its decimal point from
// the process locale, which a toolkit may switch at any time.
std::string realText(double value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return negative ? "-nan" : "nan";
    if (std::isinf(value)) return negative ? "-inf" : "inf";

    Digits digits = exactDigits(std::fabs(value));
    roundToSignificant(digits);
    const char* const text = digits.text;
    const int exponent = digits.exponent;

    std::string out = negative ? "-" : "";
    // The exponent after rounding picks the notation, as %g does.
    if (exponent < -4 || exponent >= kSignificant) {
        out += text[0];
        out += '.';
        out.append(text + 1, kSignificant - 1);
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = exponent < 0 ? -exponent : exponent;  // at most 324
        if (magnitude >= 100) out += static_cast<char>('0' + magnitude / 100);
        out += static_cast<char>('0' + magnitude / 10 % 10);
        out += static_cast<char>('0' + magnitude % 10);
    } else if (exponent >= 0) {
        out.append(text, exponent + 1);
        out += '.';  // the '#' flag: the point even with no digit after it
        out.append(text + exponent + 1, kSignificant - 1 - exponent);
    } else {
        out += "0.";
        out.append(-exponent - 1, '0');
        out.append(text, kSignificant);
    }
    return out;
}

std::u16string decimalText(std::int64_t value) {
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

}  // namespace platform

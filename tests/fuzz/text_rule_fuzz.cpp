// Any 64-bit reals, NaN and infinities included, through the text rule and
// Rnd, checked against the rule read afresh here without the program's code.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "draw/trandom.h"
#include "platform/memory/memory_platform.h"
#include "platform/text.h"

namespace {

void require(bool holds, const char* what, double value) {
    if (holds) return;
    std::fprintf(stderr, "%s: %a (%.17g)\n", what, value, value);
    std::abort();
}

// Text, first point, the character after it as a digit (anything else is 0),
// ceiling from 5 up and floor below, and -2147483648 outside 32 bits.
std::int32_t readByRule(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%#.17lg", value);
    const char* point = std::strchr(text, '.');
    require(point != nullptr || !std::isfinite(value), "a finite value printed without a point", value);
    const char next = point != nullptr ? point[1] : '\0';
    const int digit = next >= '0' && next <= '9' ? next - '0' : 0;
    const double whole = digit >= 5 ? std::ceil(value) : std::floor(value);
    if (!(whole >= -2147483648.0 && whole < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(whole);
}

// A generator whose raw output is whatever the input says.
class GivenOutput : public TRandom {
public:
    explicit GivenOutput(double output) : output(output) {}
    double getnumber() override { return output; }
    double output;
};

struct Input {
    const std::uint8_t* data;
    std::size_t size;

    template <typename T>
    T take() {
        T value{};
        const std::size_t n = size < sizeof value ? size : sizeof value;
        std::memcpy(&value, data, n);  // any bit pattern: NaN, infinities, subnormals
        data += n;
        size -= n;
        return value;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input{data, size};
    const double value = input.take<double>();
    const double low = input.take<double>();
    const double high = input.take<double>();
    const double output = input.take<double>();
    const std::uint32_t clock = input.take<std::uint32_t>();

    // The program's own conversion against the C library's, in the "C" locale.
    char printed[64];
    std::snprintf(printed, sizeof printed, "%#.17lg", value);
    require(platform::realText(value) == printed, "realText disagrees with printf", value);
    require(wholeByText(value) == readByRule(value), "wholeByText disagrees", value);

    GivenOutput given(output);
    const double mapped = (high - low) * output + low;
    require(given.Rnd(low, high) == readByRule(mapped), "Rnd disagrees", mapped);

    // The real step from any seed: two generators made in the same
    // millisecond agree, and a finite step stays inside the modulus.
    platform::memory::setClock(clock);
    const auto whole = TRandom::Create(value);
    const auto real = TRandom::Create(value);
    const std::int32_t drawn = whole->Rnd(low, high);
    require(drawn == readByRule(real->RndDouble(low, high)), "Rnd disagrees with RndDouble read by the rule", value);
    if (std::isfinite(16807.0 * value)) require(std::fabs(whole->last) < 2147483647.0, "state outside the modulus", value);
    return 0;
}

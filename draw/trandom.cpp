#include "draw/trandom.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/random_source.h"
#include "platform/system.h"
#include "platform/text.h"

namespace {

constexpr double kMultiplier = 16807.0;
constexpr double kModulus = 2147483647.0;
constexpr std::int32_t kDivisorLow = 214748364;
constexpr std::int32_t kDivisorHigh = 2147483646;

std::int32_t toInt32(double whole) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (!(whole >= lowest && whole <= highest)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
}

int firstDecimalDigit(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point + 1 >= text.size()) return 0;
    const char digit = text[point + 1];
    return digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

}  // namespace

std::int32_t wholeByText(double value) {
    const int digit = firstDecimalDigit(platform::realText(value));
    return toInt32(digit >= 5 ? std::ceil(value) : std::floor(value));
}

std::unique_ptr<TRandom> TRandom::Create(double newSeed) {
    auto generator = std::make_unique<TRandom>();
    generator->seed = newSeed;
    generator->last = newSeed;
    return generator;
}

int TRandom::setseed(double newSeed) {
    seed = newSeed;
    return 0;
}

double TRandom::getnumber() {
    // fmod cuts the quotient toward zero, so the remainder keeps the sign.
    last = std::fmod(kMultiplier * last, kModulus);
    platform::RandomSource& source = platform::randomSource();
    source.seed(platform::milliseconds());
    return last / source.between(kDivisorLow, kDivisorHigh);
}

double TRandom::RndDouble(double low, double high) {
    return mapped(low, high);
}

std::int32_t TRandom::Rnd(double low, double high) {
    return wholeByText(mapped(low, high));
}

// Both mappings draw through the virtual getnumber, and only through it.
double TRandom::mapped(double low, double high) {
    return (high - low) * getnumber() + low;
}

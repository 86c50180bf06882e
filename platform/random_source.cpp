#include "platform/random_source.h"

namespace platform {
namespace {

// SplitMix64: tiny, fast, and the same on every compiler and C runtime.
class SplitMix final : public RandomSource {
public:
    void seed(std::uint32_t value) override { state_ = value; }

    std::int32_t between(std::int32_t low, std::int32_t high) override {
        const std::uint64_t span = static_cast<std::uint64_t>(
            static_cast<std::int64_t>(high) - static_cast<std::int64_t>(low)) + 1u;
        // Rejecting the top partial block keeps every value equally likely.
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t draw = next();
        while (draw >= limit) draw = next();
        return static_cast<std::int32_t>(static_cast<std::int64_t>(low) +
                                         static_cast<std::int64_t>(draw % span));
    }

private:
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    std::uint64_t state_ = 0;
};

SplitMix builtIn;
RandomSource* current = &builtIn;

}  // namespace

RandomSource& randomSource() { return *current; }

void setRandomSource(RandomSource* source) { current = source ? source : &builtIn; }

}  // namespace platform

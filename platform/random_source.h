// The process-wide seedable source of whole numbers between two bounds.
#pragma once

#include <cstdint>

namespace platform {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // The same seed always yields the same sequence.
    virtual void seed(std::uint32_t value) = 0;
    // Uniform over [low, high], both bounds included; requires low <= high.
    virtual std::int32_t between(std::int32_t low, std::int32_t high) = 0;
};

RandomSource& randomSource();

// Tests put a scripted source in place; nullptr restores the built-in one.
void setRandomSource(RandomSource* source);

}  // namespace platform

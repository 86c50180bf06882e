// Shared fixtures: a fresh in-memory toolkit, captured trace lines and a
// random source that hands out scripted numbers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory/memory_platform.h"
#include "platform/program.h"
#include "platform/random_source.h"
#include "platform/trace.h"

namespace testing_support {

inline const std::u16string kMainTitle = u" Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008";

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::memory::reset();
        platform::setTraceReceiver([this](std::u16string_view line) { traced.emplace_back(line); });
    }
    void TearDown() override {
        platform::setTraceReceiver({});
        platform::setRandomSource(nullptr);
    }

    // Runs the whole program over the script; returns its exit status.
    static int runProgram() {
        try {
            platform::programBody();
        } catch (const platform::memory::ProcessExit& exit) {
            return exit.status;
        }
    }

    std::vector<std::u16string> traced;
};

// Returns `value` from every draw and remembers how it was seeded and asked.
class ScriptedSource : public platform::RandomSource {
public:
    explicit ScriptedSource(std::int32_t value) : value(value) {}
    void seed(std::uint32_t newSeed) override { seeds.push_back(newSeed); }
    std::int32_t between(std::int32_t low, std::int32_t high) override {
        bounds.emplace_back(low, high);
        return value;
    }

    std::int32_t value;
    std::vector<std::uint32_t> seeds;
    std::vector<std::pair<std::int32_t, std::int32_t>> bounds;
};

}  // namespace testing_support

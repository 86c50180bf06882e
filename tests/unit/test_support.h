// Shared fixtures: a fresh in-memory toolkit, captured trace lines and a
// random source that hands out scripted numbers.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ostream>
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

// The locales the process may run under: the default one and two whose
// numbers have a decimal comma. Windows' C runtime knows them by other names.
struct ProcessLocale {
    const char* posixName;
    const char* windowsName;
    friend std::ostream& operator<<(std::ostream& out, const ProcessLocale& locale) {
        return out << locale.posixName;
    }
};
#ifdef __EMSCRIPTEN__
// A browser's C library knows the "C" locale only.
inline const ProcessLocale kProcessLocales[] = {{"C", "C"}};
#else
inline const ProcessLocale kProcessLocales[] = {
    {"C", "C"}, {"it_IT.UTF-8", "Italian_Italy.1252"}, {"de_DE.UTF-8", "German_Germany.1252"}};
#endif

// Switches the C library's locale as a toolkit does at start-up (from the
// environment, on POSIX), for one test; the "C" locale comes back after it.
class LocaleSwitch {
public:
    explicit LocaleSwitch(const ProcessLocale& locale) {
#ifdef _WIN32
        const char* active = std::setlocale(LC_ALL, locale.windowsName);
#else
        setenv("LC_ALL", locale.posixName, 1);
        const char* active = std::setlocale(LC_ALL, "");
#endif
        EXPECT_NE(active, nullptr) << "locale " << locale.posixName
                                   << " is not installed: scripts/install-deps.sh core makes it";
        const bool comma = std::string(locale.posixName) != "C";
        EXPECT_EQ(std::localeconv()->decimal_point, std::string(comma ? "," : "."))
            << "the locale this test needs is not in force";
    }
    ~LocaleSwitch() {
#ifndef _WIN32
        unsetenv("LC_ALL");
#endif
        std::setlocale(LC_ALL, "C");
    }
    LocaleSwitch(const LocaleSwitch&) = delete;
    LocaleSwitch& operator=(const LocaleSwitch&) = delete;
};

}  // namespace testing_support

// Cost per call of the generator and of one draw cycle's arithmetic, with the
// real clock and random source of the Linux realisation.
#include <benchmark/benchmark.h>

#include "draw/extraction.h"
#include "draw/trandom.h"
#include "platform/system.h"

namespace {

void getnumber(benchmark::State& state) {
    const auto generator = TRandom::Create(static_cast<double>(platform::milliseconds()));
    for (auto _ : state) benchmark::DoNotOptimize(generator->getnumber());
}

void Rnd(benchmark::State& state) {
    const auto generator = TRandom::Create(static_cast<double>(platform::milliseconds()));
    for (auto _ : state) benchmark::DoNotOptimize(generator->Rnd(214748, 21474836));
}

// One cycle without its label update and pause: two or three fresh
// generators, the product and the reduction.
void cycleNumber(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(draw::cycleNumber());
}

}  // namespace

BENCHMARK(getnumber);
BENCHMARK(Rnd);
BENCHMARK(cycleNumber);
BENCHMARK_MAIN();

// The program's own generator: a Park-Miller step on a 64-bit real whose
// state is divided by a whole number drawn from the clock-seeded random source.
#pragma once

#include <cstdint>
#include <memory>

class TRandom {
public:
    TRandom() = default;           // New: seed and state start at 0.0
    virtual ~TRandom() = default;  // Delete: nothing of its own to free

    // A generator whose seed and state are both `seed`.
    static std::unique_ptr<TRandom> Create(double seed);

    // Stores the seed only; the state, and so the numbers that follow, stay.
    virtual int setseed(double newSeed);

    // Advances the state one step and returns it divided by a whole number
    // between 214748364 and 2147483646 drawn right after re-seeding the random
    // source from the clock: a value from 0 to a little over 10.
    virtual double getnumber();

    // (high - low) * getnumber() + low; high is no upper limit.
    virtual double RndDouble(double low, double high);

    // RndDouble made whole by the first digit after the point of its text.
    virtual std::int32_t Rnd(double low, double high);

    double seed = 0.0;
    double last = 0.0;

private:
    double mapped(double low, double high);
};

// Rounds by the first decimal digit of the "%#.17lg" text: 5 or more takes
// the ceiling, anything else the floor. Outside the 32-bit range, or not a
// number at all, gives -2147483648.
std::int32_t wholeByText(double value);

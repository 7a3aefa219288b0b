#pragma once

#include <functional>

// Where a long image operation (reading a JPEG, resampling, colour reduction) reports how far it has
// come. The caller's function gets its own user value and a percentage from 0 to 100; a negative
// answer asks to abandon the operation, which then unwinds with the silent abandon error.
using ImageProgressFunction = std::function<int(void* user, int percent)>;

struct SECProgress {
    ImageProgressFunction function;
    void* user = nullptr;

    bool IsSet() const { return static_cast<bool>(function); }
    // Passes a percentage on; throws CSilentAbandon when the answer is negative.
    void Report(int percent) const;
};

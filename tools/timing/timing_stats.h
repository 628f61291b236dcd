#pragma once
// What the timing programs share: a message pump for a while, and the summary they print of a series of
// measurements.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace qjx::timing {

// Lets this thread's windows (the stand-in game among them) handle their messages for `milliseconds`.
inline void Pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

struct Summary {
    double median, p10, p90, min, max;
};

inline Summary Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::size_t(q * double(v.size() - 1) + 0.5)]; };
    return {at(0.5), at(0.1), at(0.9), v.front(), v.back()};
}

// One line: the name in a column `width` wide, then the summary in microseconds.
inline void PrintSummary(const char* what, const Summary& s, int width) {
    std::printf("  %-*s median %9.1f us   p10 %9.1f   p90 %9.1f   min %9.1f   max %9.1f\n", width, what, s.median,
                s.p10, s.p90, s.min, s.max);
}

}  // namespace qjx::timing

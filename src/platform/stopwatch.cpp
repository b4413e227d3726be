#include "platform/stopwatch.h"

#include <chrono>
#include <thread>

namespace vx {

double SteadyStopwatch::now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void SteadyStopwatch::sleep_ms(double milliseconds) {
    if (milliseconds <= 0) return;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
}

Stopwatch& steady_stopwatch() {
    static SteadyStopwatch stopwatch;
    return stopwatch;
}

}  // namespace vx

#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace vx {

TimeOfDay SystemClock::time_of_day() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

void SystemClock::delay(int milliseconds) {
    using namespace std::chrono;
    auto end = steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        if (idle_) idle_();
        auto left = end - steady_clock::now();
        if (left <= steady_clock::duration::zero()) break;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(left, 5ms));
    } while (steady_clock::now() < end);
}

void SystemClock::pause_briefly() {
    if (idle_) idle_();
    // A millisecond is well below the clock's hundredths, so a wait still ends on the same reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace vx

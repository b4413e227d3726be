#include "platform/clock.h"

#include <algorithm>
#include <ctime>

namespace vx {

namespace {

constexpr double sleep_step_ms = 5.0;
// A millisecond is well below the clock's hundredths, so a wait still ends on the same reading.
constexpr double brief_pause_ms = 1.0;

timespec real_time() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

}  // namespace

TimeOfDay SystemClock::time_of_day() {
    const timespec now = real_time();
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

void SystemClock::delay(int milliseconds) {
    const double end = time_.now_ms() + milliseconds;
    for (;;) {
        if (idle_) idle_({static_cast<double>(milliseconds), end - time_.now_ms()});
        const double left = end - time_.now_ms();
        if (left <= 0) break;
        time_.sleep_ms(std::min(left, sleep_step_ms));
    }
}

void SystemClock::wait_for_input(int milliseconds) {
    if (input_ && input_(milliseconds)) return;
    time_.sleep_ms(milliseconds);
}

void SystemClock::pause_briefly() {
    // The idle hook may use what is left of the present hundredth: the caller looks at the clock
    // again only when the reading has moved on.
    const double to_next_hundredth =
        10.0 - static_cast<double>(real_time().tv_nsec % 10'000'000) / 1e6;
    if (idle_) idle_({0.0, to_next_hundredth});
    time_.sleep_ms(brief_pause_ms);
}

namespace {

constexpr long long day_ms = 24LL * 60 * 60 * 1000;
// A skipped brief pause stands for a hundredth, the clock's step.
constexpr int skipped_pause_ms = 10;

}  // namespace

TimeOfDay FullSpeedClock::time_of_day() {
    const TimeOfDay now = clock_.time_of_day();
    if (skipped_ms_ == 0) return now;
    const long long ms =
        ((((now.hours * 60LL) + now.minutes) * 60 + now.seconds) * 100 + now.hundredths) * 10 +
        skipped_ms_;
    const long long hundredths = (ms % day_ms) / 10;
    return {static_cast<int>(hundredths / 360'000), static_cast<int>(hundredths / 6000 % 60),
            static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

void FullSpeedClock::delay(int milliseconds) {
    if (!full_speed_) {
        clock_.delay(milliseconds);
    } else if (milliseconds > 0) {
        skipped_ms_ += milliseconds;
    }
}

void FullSpeedClock::pause_briefly() {
    if (!full_speed_) {
        clock_.pause_briefly();
    } else {
        skipped_ms_ += skipped_pause_ms;
    }
}

}  // namespace vx

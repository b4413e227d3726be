#include "series/progress.h"

#include <chrono>
#include <cmath>
#include <string>

namespace vx {

namespace {

constexpr double redraw_interval = 0.1;
constexpr const char* erase_line = "\r\x1b[K";

std::string duration_text(double seconds) {
    const auto s = static_cast<long long>(std::ceil(seconds));
    if (s < 60) return std::to_string(s) + " s";
    return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

}  // namespace

ProgressLine::ProgressLine(std::ostream* out, std::uint64_t total, Clock now, std::uint64_t done)
    : out_(out),
      total_(total),
      before_(done),
      now_(std::move(now)),
      start_(now_()),
      last_draw_(start_) {
    if (out_ != nullptr) draw(done, start_);
}

ProgressLine::Clock ProgressLine::steady_clock() {
    return [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

void ProgressLine::update(std::uint64_t done) {
    if (out_ == nullptr) return;
    const double now = now_();
    if (now - last_draw_ < redraw_interval) return;
    draw(done, now);
}

void ProgressLine::draw(std::uint64_t done, double now) {
    last_draw_ = now;
    std::string text = std::to_string(done) + "/" + std::to_string(total_) + " matches";
    const double elapsed = now - start_;
    if (done > before_ && elapsed > 0) {
        const double rate = static_cast<double>(done - before_) / elapsed;
        text += ", " + std::to_string(std::llround(rate)) + " a second, " +
                duration_text(static_cast<double>(total_ - done) / rate) + " left";
    }
    *out_ << erase_line << text << std::flush;
    shown_ = true;
}

void ProgressLine::finish() {
    if (!shown_) return;
    *out_ << erase_line << std::flush;
    shown_ = false;
}

}  // namespace vx

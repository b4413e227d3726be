#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace vx {

// Where a series draws its progress line when a page watches it: each line drawn ("\r\x1b[K"
// then "DONE/TOTAL matches, ...") becomes one call of `report(done, total)`, and the erase
// that ends the line a last call with every match done. The series draws at most ten times a
// second, so the page is told no more often.
class ProgressSink : public std::streambuf {
  public:
    using Report = std::function<void(std::uint64_t done, std::uint64_t total)>;
    explicit ProgressSink(Report report) : report_(std::move(report)) {}

    std::ostream& stream() { return stream_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    void take_line();

    Report report_;
    std::string line_;
    std::uint64_t total_ = 0;
    bool drawn_ = false;
    std::ostream stream_{this};
};

}  // namespace vx

#pragma once

#include <cstdint>
#include <vector>

#include "batch/statistics.h"

namespace vx {

// A confidence sequence for the mean of independent, alike observations in -1..1: an interval
// that holds the true mean at every look at once with probability 1 - alpha, however often it is
// looked at and whenever the looking stops. Built by betting: for every candidate mean m, a
// gambler's capital grows with bets that the observations fall above or below m; a candidate
// whose capital reaches 1/alpha is ruled out (Ville's inequality bounds the chance that the
// true mean's capital ever gets there). Bets are sized from the variance seen so far, so the
// interval narrows fast where the observations barely vary.
class ConfidenceSequence {
  public:
    // Candidates every 0.1 point, and `extra` (such as 0 and the margin of a verdict) exactly.
    explicit ConfidenceSequence(const std::vector<double>& extra = {}, double alpha = 0.05);

    void add(double observation);

    std::uint64_t count() const { return count_; }
    double mean() const { return count_ == 0 ? 0.0 : sum_ / static_cast<double>(count_); }
    // The candidates not ruled out, from the lowest to the highest (-1..1 before any
    // observation).
    Interval interval() const;
    // Whether m is ruled out.
    bool excludes(double m) const;

  private:
    struct Candidate {
        double mean;      // on the 0..1 scale of the bets
        double log_up;    // capital of the bets on "above"
        double log_down;  // and on "below"
    };
    bool ruled_out(const Candidate& c) const;

    double alpha_;
    std::vector<Candidate> candidates_;
    std::uint64_t count_ = 0;
    double sum_ = 0.0;         // of the observations
    double scaled_sum_ = 0.0;  // of the observations on the 0..1 scale
    double squares_ = 0.25;    // the prior's spread and the squared misses of the running mean
};

}  // namespace vx

#include "league/design.h"

#include <algorithm>

#include "game/random.h"

namespace vx {

namespace {

// Meetings of the robots at places a and a + d of the order, by d folded to 1..n/2: a field's
// offsets that differ by d seat both in one field of every round. Where d is half the pool,
// each such pair of offsets seats the pair twice a round.
class PairBalance {
  public:
    explicit PairBalance(int n) : n_(n), met_(static_cast<std::size_t>(n / 2 + 1), 0) {}

    std::size_t kind(int a, int b) const {
        const int d = ((a - b) % n_ + n_) % n_;
        return static_cast<std::size_t>(std::min(d, n_ - d));
    }
    std::uint64_t step(std::size_t kind) const { return 2 * kind == std::size_t(n_) ? 2 : 1; }

    // How much adding offset d to `chosen` raises the sum over pairs of squared meetings: the
    // pairs that met least are served first. A kind of half the pool holds half as many pairs.
    std::uint64_t cost(const std::vector<int>& chosen, int d) const {
        std::vector<std::uint64_t> met = met_;
        std::uint64_t total = 0;
        for (const int c : chosen) {
            const std::size_t k = kind(d, c);
            const std::uint64_t before = met[k] * met[k];
            met[k] += step(k);
            total += (3 - step(k)) * (met[k] * met[k] - before);
        }
        return total;
    }

    void add(const std::vector<int>& chosen, int d) {
        for (const int c : chosen) {
            const std::size_t k = kind(d, c);
            met_[k] += step(k);
        }
    }

    // The spread of the meetings (most less least), then the sum of their squares.
    std::pair<std::uint64_t, std::uint64_t> evenness() const {
        std::uint64_t least = UINT64_MAX;
        std::uint64_t most = 0;
        std::uint64_t squares = 0;
        for (std::size_t k = 1; k < met_.size(); ++k) {
            least = std::min(least, met_[k]);
            most = std::max(most, met_[k]);
            squares += met_[k] * met_[k];
        }
        return {most - least, squares};
    }

  private:
    int n_;
    std::vector<std::uint64_t> met_;
};

// Offsets chosen one by one, each where it adds to the pairs that met least.
std::vector<int> greedy_offsets(PairBalance& balance, int n, int f, SeededRandom& random) {
    std::vector<int> chosen{0};
    std::vector<int> best;
    while (static_cast<int>(chosen.size()) < f) {
        std::uint64_t lowest = UINT64_MAX;
        best.clear();
        for (int d = 1; d < n; ++d) {
            if (std::find(chosen.begin(), chosen.end(), d) != chosen.end()) continue;
            const std::uint64_t cost = balance.cost(chosen, d);
            if (cost < lowest) {
                lowest = cost;
                best.clear();
            }
            if (cost == lowest) best.push_back(d);
        }
        const int d = best[static_cast<std::size_t>(random.next(static_cast<int>(best.size())))];
        balance.add(chosen, d);
        chosen.push_back(d);
    }
    return chosen;
}

// Greedy choices differ by their draws among equals: the most even of a few is kept.
constexpr int offset_tries = 16;

std::vector<int> round_offsets(PairBalance& balance, int n, int f, SeededRandom& random) {
    std::vector<int> chosen;
    PairBalance kept = balance;
    for (int t = 0; t < offset_tries; ++t) {
        PairBalance trial = balance;
        std::vector<int> offsets = greedy_offsets(trial, n, f, random);
        if (chosen.empty() || trial.evenness() < kept.evenness()) {
            chosen = std::move(offsets);
            kept = trial;
        }
    }
    balance = kept;
    for (int i = f - 1; i > 0; --i)
        std::swap(chosen[static_cast<std::size_t>(i)],
                  chosen[static_cast<std::size_t>(random.next(i + 1))]);
    return chosen;
}

}  // namespace

LeagueDesign::LeagueDesign(int pool_size, int field_size, std::uint64_t melee_rounds,
                           std::uint64_t duel_rounds, std::uint64_t seed)
    : pool_size_(pool_size),
      field_size_(field_size),
      melee_rounds_(melee_rounds),
      duel_rounds_(duel_rounds),
      order_(static_cast<std::size_t>(pool_size)) {
    SeededRandom random(seed);
    random.begin_stream(design_stream);
    for (int i = 0; i < pool_size; ++i)
        order_[static_cast<std::size_t>(i)] = i;
    for (int i = pool_size - 1; i > 0; --i)
        std::swap(order_[static_cast<std::size_t>(i)],
                  order_[static_cast<std::size_t>(random.next(i + 1))]);
    PairBalance balance(pool_size);
    offsets_.reserve(melee_rounds * static_cast<std::uint64_t>(field_size));
    for (std::uint64_t r = 0; r < melee_rounds; ++r) {
        const std::vector<int> round = round_offsets(balance, pool_size, field_size, random);
        offsets_.insert(offsets_.end(), round.begin(), round.end());
    }
}

std::uint64_t LeagueDesign::melee_matches() const {
    return melee_rounds_ * static_cast<std::uint64_t>(pool_size_);
}

std::uint64_t LeagueDesign::duel_matches() const {
    return duel_rounds_ * static_cast<std::uint64_t>(pool_size_) *
           static_cast<std::uint64_t>(pool_size_ - 1);
}

Field LeagueDesign::field(std::uint64_t match) const {
    const auto n = static_cast<std::uint64_t>(pool_size_);
    Field field;
    std::uint64_t index = match - 1;
    if (index < melee_matches()) {
        field.melee = true;
        field.count = field_size_;
        const std::uint64_t round = index / n;
        const std::uint64_t j = index % n;
        for (int s = 0; s < field_size_; ++s) {
            const auto offset = static_cast<std::uint64_t>(
                offsets_[round * static_cast<std::uint64_t>(field_size_) +
                         static_cast<std::uint64_t>(s)]);
            field.seats[static_cast<std::size_t>(s)] = order_[(j + offset) % n];
        }
        return field;
    }
    index = (index - melee_matches()) % (n * (n - 1));
    const auto first = static_cast<int>(index / (n - 1));
    auto second = static_cast<int>(index % (n - 1));
    if (second >= first) ++second;
    field.count = 2;
    field.seats[0] = order_[static_cast<std::size_t>(first)];
    field.seats[1] = order_[static_cast<std::size_t>(second)];
    return field;
}

}  // namespace vx

#include "league/comparison.h"

#include <algorithm>

#include "series/report_table.h"

namespace vx {

namespace {

// The score of the compared robot in a match: 1 for a win, 1/2 for a duel nobody won.
double score_of(const Slot& slot, const MatchRecord& record) {
    const int mine = slot.seat + 1;
    if (record.winner == mine) return 1.0;
    return !slot.melee && record.winner == 0 ? 0.5 : 0.0;
}

std::string points(double fraction) {
    return fixed(100 * fraction, 1);
}

std::string margin_text(double margin) {
    std::string trimmed = fixed(100 * margin, 2);
    while (trimmed.back() == '0')
        trimmed.pop_back();
    if (trimmed.back() == '.') trimmed.pop_back();
    return trimmed + (trimmed == "1" ? " point" : " points");
}

}  // namespace

Comparison::Measure::Measure(double margin) : sequence({0.0, -margin, margin}) {}

Comparison::Comparison(const CompareHeading& heading)
    : heading_(heading),
      design_(static_cast<int>(heading.opponents.size()), heading.plan.field, heading.plan.melees,
              heading.plan.duels, heading.seed),
      melee_(heading.plan.margin),
      duel_(heading.plan.margin) {}

bool Comparison::take(const MatchRecord& record) {
    ++matches_;
    const std::uint64_t pair = pair_of(record.number);
    const Slot slot = design_.slot(pair);
    if (!played_by_new(record.number)) {
        old_score_ = score_of(slot, record);
        return true;
    }
    const double new_score = score_of(slot, record);
    Measure& m = slot.melee ? melee_ : duel_;
    m.old_total += old_score_;
    m.new_total += new_score;
    ++m.pairs;
    m.round_sum += new_score - old_score_;
    ++m.round_pairs;
    if ((pair + 1) % design_.slots_per_round() != 0) return true;
    end_round(melee_);
    end_round(duel_);
    ++rounds_;
    return !decided();
}

void Comparison::end_round(Measure& m) {
    if (m.round_pairs > 0) m.sequence.add(m.round_sum / static_cast<double>(m.round_pairs));
    m.round_sum = 0;
    m.round_pairs = 0;
}

Comparison::Verdict Comparison::verdict(const Measure& m) const {
    if (m.sequence.count() == 0) return Verdict::undecided;
    const Interval i = m.sequence.interval();
    if (i.low > 0) return Verdict::better;
    if (i.high < 0) return Verdict::worse;
    if (i.low > -heading_.plan.margin && i.high < heading_.plan.margin) return Verdict::same;
    return Verdict::undecided;
}

bool Comparison::decided() const {
    return (!heading_.plan.melees || verdict(melee_) != Verdict::undecided) &&
           (!heading_.plan.duels || verdict(duel_) != Verdict::undecided);
}

std::string Comparison::verdict_text(Verdict v) const {
    switch (v) {
        case Verdict::better:
            return "better";
        case Verdict::worse:
            return "worse";
        case Verdict::same:
            return "no difference larger than " + margin_text(heading_.plan.margin);
        case Verdict::undecided:
            break;
    }
    return "undecided";
}

void Comparison::write(Console& console) const {
    const auto line = [&console](const std::string& text) {
        write_line(console, plain_color, text);
    };
    const CompareHeading& h = heading_;
    const std::string margin = margin_text(h.plan.margin);
    console.line_end();
    std::string against;
    for (std::size_t i = 0; i < h.opponents.size(); ++i)
        against += (i == 0 ? "" : ", ") + h.opponents[i];
    line("Comparison of NEW " + h.new_name + " (" + h.plan.new_file + ") with OLD " + h.old_name +
         " (" + h.plan.old_file + "), seed " + std::to_string(h.seed) + ", margin " + margin + ":");
    line("  against " + against);
    if (h.plan.melees) line("  melees of " + std::to_string(h.plan.field));
    line("  " + std::to_string(rounds_) + " rounds, " + std::to_string(matches_) +
         " matches, each played by OLD and by NEW in the same seat on the same stream");
    console.line_end();
    Table table({"", "OLD", "NEW", "difference", "95% interval", "verdict"});
    const auto add = [&](const std::string& name, const Measure& m) {
        const double n = static_cast<double>(std::max<std::uint64_t>(m.pairs, 1));
        const Interval i = m.sequence.interval();
        table.add(plain_color,
                  {name, fixed(100 * m.old_total / n, 1) + "%",
                   fixed(100 * m.new_total / n, 1) + "%", points((m.new_total - m.old_total) / n),
                   points(i.low) + " to " + points(i.high), verdict_text(verdict(m))});
    };
    if (h.plan.melees) add("melee win share", melee_);
    if (h.plan.duels) add("duel score", duel_);
    table.write(console);
    console.line_end();
    line("The intervals (points of NEW less OLD) hold at every look at once, 19 times in 20.");
    std::vector<Verdict> verdicts;
    if (h.plan.melees) verdicts.push_back(verdict(melee_));
    if (h.plan.duels) verdicts.push_back(verdict(duel_));
    const auto any = [&](Verdict v) {
        return std::find(verdicts.begin(), verdicts.end(), v) != verdicts.end();
    };
    std::string verdict;
    if (any(Verdict::better) && any(Verdict::worse)) {
        verdict = "mixed: NEW is better in one format and worse in the other.";
    } else if (any(Verdict::better)) {
        verdict = "NEW is better than OLD.";
    } else if (any(Verdict::worse)) {
        verdict = "NEW is worse than OLD.";
    } else if (!any(Verdict::undecided)) {
        verdict = "no difference larger than " + margin + " between NEW and OLD.";
    } else {
        verdict = "undecided after " + std::to_string(matches_) +
                  " matches (--max-matches): play more, or widen --margin.";
    }
    line("Verdict: " + verdict);
    console.line_end();
    console.flush();
}

MatchRecord with_entrants(const CompareDesign& design, const MatchRecord& played) {
    MatchRecord record = played;
    const Slot slot = design.slot(pair_of(record.number));
    const int compared = played_by_new(record.number) ? new_entrant : old_entrant;
    for (int s = 0; s < slot.count; ++s) {
        const int who = slot.seats[static_cast<std::size_t>(s)];
        record.entrants[static_cast<std::size_t>(s + 1)] =
            static_cast<std::int16_t>(who < 0 ? compared : first_opponent + who);
    }
    return record;
}

}  // namespace vx

#include "league/comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "series/report_table.h"

namespace vx {

namespace {

// The score of the compared robot in a match: 1 for a win, 1/2 for a duel nobody won.
double score_of(const Slot& slot, int winner) {
    const int mine = slot.seat + 1;
    if (winner == mine) return 1.0;
    return !slot.melee && winner == 0 ? 0.5 : 0.0;
}

std::string points(double fraction) {
    return fixed(100 * fraction, 1);
}

// The margin in points as given, to six significant digits: 0.0001 stays 0.0001.
std::string margin_number(double margin) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", 100 * margin);
    return text;
}

std::string margin_text(double margin) {
    const std::string number = margin_number(margin);
    return number + (number == "1" ? " point" : " points");
}

// The decimals that show the margin: at least one.
int margin_decimals(double margin) {
    const std::string number = margin_number(margin);
    const std::size_t dot = number.find('.');
    if (dot == std::string::npos || number.find('e') != std::string::npos) return 1;
    return std::max(1, static_cast<int>(number.size() - dot - 1));
}

// Alpha of each format's sequence: the formats share 5%.
double alpha_of(const ComparePlan& plan) {
    return 0.05 / ((plan.melees ? 1 : 0) + (plan.duels ? 1 : 0));
}

}  // namespace

Comparison::Measure::Measure(double margin, double alpha)
    : margin(margin), sequence({0.0, -margin, margin}, alpha) {}

Comparison::Comparison(const CompareHeading& heading)
    : heading_(heading),
      design_(static_cast<int>(heading.opponents.size()), heading.plan.field, heading.plan.melees,
              heading.plan.duels, heading.seed),
      melee_(heading.plan.margin_of(true), alpha_of(heading.plan)),
      duel_(heading.plan.margin_of(false), alpha_of(heading.plan)) {}

bool Comparison::take(const MatchRecord& record) {
    return take(record.number, record.winner);
}

bool Comparison::take(std::uint64_t number, int winner) {
    ++matches_;
    const std::uint64_t pair = pair_of(number);
    const Slot slot = design_.slot(pair);
    if (!played_by_new(number)) {
        old_score_ = score_of(slot, winner);
        return true;
    }
    const double new_score = score_of(slot, winner);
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
    if (i.low > -m.margin && i.high < m.margin) return Verdict::same;
    return Verdict::undecided;
}

bool Comparison::decided() const {
    if (heading_.identical) return true;
    const bool melee = heading_.plan.melees;
    const bool duel = heading_.plan.duels;
    const auto told = [&](Verdict v) { return v == Verdict::better || v == Verdict::worse; };
    if ((melee && told(verdict(melee_))) || (duel && told(verdict(duel_)))) return true;
    return (!melee || verdict(melee_) != Verdict::undecided) &&
           (!duel || verdict(duel_) != Verdict::undecided);
}

std::string Comparison::verdict_text(Verdict v, double margin) {
    switch (v) {
        case Verdict::better:
            return "better";
        case Verdict::worse:
            return "worse";
        case Verdict::same:
            return "no difference larger than " + margin_text(margin);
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
    const bool one_margin = h.plan.margin_of(true) == h.plan.margin_of(false);
    const std::string margin = one_margin ? "margin " + margin_text(h.plan.margin)
                                          : "margins " + margin_text(h.plan.margin_of(true)) +
                                                " (melees) and " +
                                                margin_text(h.plan.margin_of(false)) + " (duels)";
    console.line_end();
    std::string against;
    for (std::size_t i = 0; i < h.opponents.size(); ++i)
        against += (i == 0 ? "" : ", ") + h.opponents[i];
    line("Comparison of NEW " + h.new_name + " (" + h.plan.new_file + ") with OLD " + h.old_name +
         " (" + h.plan.old_file + "), seed " + std::to_string(h.seed) + ", " + margin + ":");
    line("  against " + against);
    if (h.plan.melees) line("  melees of " + std::to_string(h.plan.field));
    line("  " + std::to_string(rounds_) + " rounds, " + std::to_string(matches_) +
         " matches, each played by OLD and by NEW in the same seat on the same stream");
    console.line_end();
    if (h.identical) {
        line("Verdict: " + overall_verdict());
        console.line_end();
        console.flush();
        return;
    }
    Table table({"", "OLD", "NEW", "difference", "95% interval", "verdict"});
    const auto add = [&](const std::string& name, const Measure& m) {
        const double n = static_cast<double>(std::max<std::uint64_t>(m.pairs, 1));
        const Interval i = m.sequence.interval();
        table.add(plain_color,
                  {name, fixed(100 * m.old_total / n, 1) + "%",
                   fixed(100 * m.new_total / n, 1) + "%", points((m.new_total - m.old_total) / n),
                   interval_text(i, m.margin), verdict_text(verdict(m), m.margin)});
    };
    if (h.plan.melees) add("melee win share", melee_);
    if (h.plan.duels) add("duel score", duel_);
    table.write(console);
    console.line_end();
    line(h.plan.melees && h.plan.duels
             ? "The intervals (points of NEW less OLD) hold at every look and both at once, 19 "
               "times in 20."
             : "The intervals (points of NEW less OLD) hold at every look at once, 19 times in "
               "20.");
    line("Verdict: " + overall_verdict());
    console.line_end();
    console.flush();
}

std::string Comparison::interval_text(const Interval& i, double margin) {
    const int decimals = margin_decimals(margin);
    const double scale = 100 * std::pow(10.0, decimals);
    // Outwards, so that the verdict can be read from the figures printed.
    const double low = std::floor(i.low * scale + 1e-6) / scale;
    const double high = std::ceil(i.high * scale - 1e-6) / scale;
    return fixed(100 * low, decimals) + " to " + fixed(100 * high, decimals);
}

std::string Comparison::overall_verdict() const {
    const CompareHeading& h = heading_;
    if (h.identical) {
        return "no difference: NEW is the same program as OLD (the same compiled code), so "
               "every match would go the same.";
    }
    struct Told {
        const char* format;
        Verdict verdict;
        double margin;
    };
    std::vector<Told> told;
    if (h.plan.melees) told.push_back({"melee win share", verdict(melee_), melee_.margin});
    if (h.plan.duels) told.push_back({"duel score", verdict(duel_), duel_.margin});
    const auto any = [&](Verdict v) {
        return std::any_of(told.begin(), told.end(), [v](const Told& t) { return t.verdict == v; });
    };
    const auto by = [&](Verdict v) {
        // Which format told, when the other did not tell the same.
        if (std::all_of(told.begin(), told.end(), [v](const Told& t) { return t.verdict == v; }))
            return std::string(".");
        std::string text;
        for (const Told& t : told)
            if (t.verdict != v)
                text += std::string("; the ") + t.format + ": " + verdict_text(t.verdict, t.margin);
        for (const Told& t : told)
            if (t.verdict == v) return std::string(", by the ") + t.format + text + ".";
        return std::string(".");
    };
    if (any(Verdict::better) && any(Verdict::worse))
        return "mixed: NEW is better in one format and worse in the other.";
    if (any(Verdict::better)) return "NEW is better than OLD" + by(Verdict::better);
    if (any(Verdict::worse)) return "NEW is worse than OLD" + by(Verdict::worse);
    if (!any(Verdict::undecided) && told.size() == 2 && told[0].margin != told[1].margin) {
        return "no difference larger than " + margin_text(told[0].margin) + " in the " +
               told[0].format + " nor " + margin_text(told[1].margin) + " in the " +
               told[1].format + " between NEW and OLD.";
    }
    if (!any(Verdict::undecided))
        return "no difference larger than " + margin_text(told.front().margin) +
               " between NEW and OLD.";
    return "undecided after " + std::to_string(matches_) +
           " matches (--max-matches): play more, or widen --margin.";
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

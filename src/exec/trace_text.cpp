#include "exec/trace_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "exec/scan.h"
#include "exec/statement.h"
#include "lang/keywords.h"
#include "lang/opcodes.h"
#include "physics/geometry.h"

namespace vx {

namespace {

// Room for the longest double written in full with one decimal.
constexpr std::size_t longest_decimal = 330;

// `v` with one decimal at `at` (room for longest_decimal); returns the end.
char* write_decimal(char* at, double v) {
    // Exactly as the general conversion rounds, found with integers for the arena's numbers:
    // v * 10 is rounded to a whole number, half to even, from its exact value, which is the
    // rounded product plus the error fma gives.
    const double magnitude = std::fabs(v);
    // Beyond 1e12 (and for infinities and NaN) a tenth of a unit is too fine for this reckoning.
    if (!(magnitude < 1e12)) {
        return std::to_chars(at, at + longest_decimal, v, std::chars_format::fixed, 1).ptr;
    }
    const double tenfold = magnitude * 10.0;
    // Below 1e13 the conversion toward zero is the floor of a positive number, and exact back.
    const auto tenths_below = static_cast<std::int64_t>(tenfold);
    const auto whole = static_cast<double>(tenths_below);
    // How far the exact value lies above the half: the sign decides, 0 is a tie. The product's
    // error counts only near the half: below 1e8 it is smaller than 2^-24.
    double above_half = (tenfold - whole) - 0.5;
    if (magnitude >= 1e8 || std::fabs(above_half) < 0x1p-20)
        above_half += std::fma(magnitude, 10.0, -tenfold);
    auto tenths = static_cast<std::uint64_t>(tenths_below);
    // Up or down decides no branch either: it falls at random.
    tenths += static_cast<std::uint64_t>((above_half > 0.0) | ((above_half == 0.0) & (tenths & 1)));
    if (std::signbit(v)) *at++ = '-';
    at = tenths < (std::uint64_t{1} << 32)
             ? std::to_chars(at, at + 20, static_cast<std::uint32_t>(tenths / 10)).ptr
             : std::to_chars(at, at + 20, tenths / 10).ptr;
    *at++ = '.';
    *at++ = static_cast<char>('0' + tenths % 10);
    return at;
}

// Writes a line's pieces into a buffer of its own, without the checks and calls of a string's
// appends: the state line of every tick is most of a trace.
class Cursor {
  public:
    // Nothing here knows where the buffer ends. Whoever makes a Cursor must give it room for the
    // longest line it will write.
    explicit Cursor(char* at) : at_(at) {}
    template <std::size_t N>
    Cursor& text(const char (&literal)[N]) {
        // N counts the literal's closing zero, which is left out of the text.
        std::memcpy(at_, literal, N - 1);
        at_ += N - 1;
        return *this;
    }
    Cursor& number(int v) {
        // The longest int, -2147483648, takes 11 characters.
        at_ = std::to_chars(at_, at_ + 12, v).ptr;
        return *this;
    }
    Cursor& decimal(double v) {
        at_ = write_decimal(at_, v);
        return *this;
    }
    char* end() const { return at_; }

  private:
    char* at_;
};

// A number shown with one decimal (see write_decimal).
struct Decimal {
    // The type is what selects the one-decimal overload of put; a bare double would fit the int
    // and char overloads equally well and not compile.
    double value;
};

template <typename Out>
void put(Out& out, std::string_view text) {
    out += text;
}
template <typename Out>
void put(Out& out, int v) {
    std::array<char, 12> text;
    const char* end = std::to_chars(text.data(), text.data() + text.size(), v).ptr;
    out.append(text.data(), static_cast<std::size_t>(end - text.data()));
}
// A letter, not a number.
template <typename Out>
void put(Out& out, char letter) {
    out += letter;
}
// Into a trace's text, numbers are written in place.
void put(TraceText& out, int v) {
    char* at = out.room(12);
    out.keep_to(std::to_chars(at, at + 12, v).ptr);
}
void put(TraceText& out, Decimal d) {
    out.keep_to(write_decimal(out.room(longest_decimal), d.value));
}

// The parts one after the other at the end of `out`: no text made on the way.
template <typename Out, typename... Parts>
void append(Out& out, const Parts&... parts) {
    (put(out, parts), ...);
}

bool is_variable_word(std::int16_t word) {
    return word >= first_variable_word && word <= last_variable_word;
}

// Positions count from 1, so 1 gives A and 26 gives Z, while the variables array counts from 0.
// Code going from one to the other has to add or take off 1.
char letter_of(int position) {
    return static_cast<char>('A' + position - 1);
}

// The five letters that always hold the robot's own state.
constexpr std::array<char, 5> own_letters = {'D', 'S', 'H', 'X', 'Y'};
// The same by letter position 1..26.
constexpr std::array<bool, variable_count + 1> robot_letters = [] {
    std::array<bool, variable_count + 1> letters{};
    for (char letter : own_letters)
        letters[static_cast<std::size_t>(letter_position(letter))] = true;
    return letters;
}();

// The value an operand word reads in a given state, as operand_value would give it then.
std::int16_t operand_in(const RobotState& s, std::int16_t word) {
    // A word outside the variable range is a constant and stands for itself.
    if (!is_variable_word(word)) return word;
    switch (static_cast<char>('A' + word - first_variable_word)) {
        case 'D':
            return s.heading;
        case 'S':
            return s.speed;
        case 'H':
            return s.heat;
        case 'X':
            // Positions are doubles but operands are whole: 499.5 reads as 500, since std::round
            // takes halves away from zero.
            return static_cast<std::int16_t>(std::round(s.x));
        case 'Y':
            return static_cast<std::int16_t>(std::round(s.y));
        default:
            return s.variables[static_cast<std::size_t>(word - first_variable_word)];
    }
}

// ", A 500" after the compared value when the operand is a variable.
void put_operand_note(TraceText& out, const RobotState& s, std::int16_t word) {
    if (is_variable_word(word)) append(out, ", ", operand_text(word), " ", operand_in(s, word));
}

// A distance as traces show it: one decimal, or "nothing" for a scan that found none.
void put_finding(TraceText& out, double distance) {
    if (distance >= finding_limit) {
        out += "nothing";
    } else {
        put(out, Decimal{distance});
    }
}

// The nearest other robot in any direction, wrecks included, as RANGE< and RANGE> compare it.
double nearest_any(const Game& game, int r) {
    double nearest = nothing_found;
    const Robot& me = game.robot(r);
    for (int k = 1; k <= game.robot_count; ++k) {
        if (k == r) continue;
        const double d = distance(me.x, me.y, game.robot(k).x, game.robot(k).y);
        // No other robot leaves nothing_found in place, and put_finding is left to decide how that
        // is shown.
        if (d < nearest) nearest = d;
    }
    return nearest;
}

// The values a named condition compared, in parentheses; nothing when it compares none.
void put_named_details(TraceText& out, const Game& game, int r, int opcode, std::int16_t operand,
                       const RobotState& before, const RobotState& after) {
    const auto value = [&](std::string_view name, auto shown) {
        append(out, " (", name, " ", shown);
        put_operand_note(out, before, operand);
        out += ')';
    };
    switch (opcode) {
        case op::armor_above:
        case op::armor_below:
            return value("armor", after.armor);
        case op::x_below:
        case op::x_above:
            return value("x", Decimal{after.x});
        case op::y_below:
        case op::y_above:
            return value("y", Decimal{after.y});
        case op::speed_below:
        case op::speed_above:
            return value("speed", after.speed);
        case op::heat_below:
        case op::heat_above:
            return value("heat", after.heat);
        case op::enemy:
            out += " (scan ";
            put_finding(out, after.scan_distance);
            out += ')';
            return;
        case op::range_below:
        case op::range_above:
            out += " (nearest ";
            put_finding(out, nearest_any(game, r));
            put_operand_note(out, before, operand);
            out += ')';
            return;
        case op::scan_below:
        case op::scan_above:
            out += " (nearest ";
            put_finding(out, after.scan_distance);
            put_operand_note(out, before, operand);
            out += ')';
            return;
        case op::numrobots_above:
        case op::numrobots_below:
        case op::numrobots_equal:
            return value("robots", game.alive_count);
        case op::hit:
            return append(out, " (armor ", after.armor, ", was ", before.hit_armor, ")");
        case op::atspeed:
            return append(out, " (speed ", after.speed, ", target ", after.target_speed, ")");
        case op::athead:
            return append(out, " (heading ", after.heading, ", target ", after.target_heading, ")");
        default:
            return;
    }
}

struct Variable {
    int letter = 0;  // 1..26, 0 when the opcode names no variable comparison
    char sign = 0;
};

// A comparison's opcode is its base plus the letter's position: base + 3 is a comparison of C. The
// first base that gives 1 to 26 wins, so the ranges in the table must not overlap. Callers test
// letter for 0 before using the sign.
Variable compared_variable(int opcode) {
    for (const Comparison& c : comparisons) {
        const int letter = opcode - c.base;
        if (letter >= 1 && letter <= variable_count) return {letter, c.sign};
    }
    return {};
}

// The slot a launch filled (the first, should there be several), 0 when none.
int new_slot(const RobotState& before, const RobotState& after) {
    const std::uint32_t launched = after.in_flight & ~before.in_flight;
    return launched == 0 ? 0 : std::countr_zero(launched);
}

void put_launch(TraceText& out, const Game& game, int r, int opcode, const RobotState& before,
                const RobotState& after) {
    if (before.reload_ticks > 0) return put(out, "reloading, nothing");
    const int j = new_slot(before, after);
    if (j == 0) return put(out, "no free slot");
    append(out, "missile in slot ", j);
    // FIRE flies its robot's range; SHOOT and SFIRE say theirs.
    if (opcode != op::fire) {
        append(out, ", range ", Decimal{game.robot(r).missiles[static_cast<std::size_t>(j)].range});
    }
}

void put_jump(TraceText& out, const Game& game, int r, int opcode, std::int16_t label,
              const RobotState& before, const RobotState& after) {
    const Robot& robot = game.robot(r);
    if (opcode == op::gosub && before.return_depth >= return_stack_size) {
        return put(out, "stack full, nothing");
    }
    if (after.program_counter == before.program_counter) {
        return append(out, "no label ", label, ", nothing");
    }
    append(out, "to label ", label, " at L", robot.source.source_line(after.program_counter));
}

void put_come_back(TraceText& out, const Game& game, int r, const RobotState& before,
                   const RobotState& after) {
    if (before.return_depth == 0) return put(out, "empty stack, nothing");
    append(out, "back after L", game.robot(r).source.source_line(after.program_counter));
}

void put_effect(TraceText& out, const Game& game, int r, const CodeLine& line, int w,
                const RobotState& before, const RobotState& after) {
    const int opcode = line_word(line, w);
    const std::int16_t operand = line_word(line, w + 1);
    // What assignments store shows among the variables changed.
    if (opcode >= op::first_assignment && opcode <= op::last_assignment) return put(out, "stored");
    switch (opcode) {
        case op::move:
        case op::stopacc:
            return append(out, "target speed ", after.target_speed);
        case op::turn:
        case op::head:
        case op::randspin:
        case op::stopturn:
            return append(out, "target heading ", after.target_heading);
        case op::destruct:
            return put(out, "self-destruct");
        case op::fire:
        case op::shoot:
        case op::sfire:
            return put_launch(out, game, r, opcode, before, after);
        case op::burn_on:
        case op::burn_off:
            return put(out, after.overburn ? "overburn on" : "overburn off");
        case op::shift:
        case op::setshift:
            return append(out, "turret shift ", Decimal{after.shift});
        case op::range:
            return append(out, "range ", Decimal{after.missile_range});
        case op::angle:
            return append(out, "scan arc ", Decimal{after.scan_arc});
        case op::goto_:
        case op::gosub:
            return put_jump(out, game, r, opcode, operand_in(before, operand), before, after);
        case op::delay: {
            const int ticks = static_cast<std::uint8_t>(after.delay_ticks - before.delay_ticks);
            if (ticks == 0) return put(out, "nothing");
            return append(out, "sits out ", ticks, " ticks");
        }
        case op::lfire:
            return append(out, "laser, heat ", before.heat, " -> ", after.heat);
        case op::return_:
            return put_come_back(out, game, r, before, after);
        case op::keepshift_on:
        case op::keepshift_off:
            return put(out, after.keep_shift ? "keep shift on" : "keep shift off");
        case op::reset:
            return put(out, "program restarts at its first line");
        case op::add:
        case op::subtract:
            return put(out, operand >= 'A' && operand <= 'Z' ? "stored" : "no variable, nothing");
        default:
            return put(out, "nothing");
    }
}

// `v` rounded to the nearest whole number, halves away from zero, as lround rounds it: inline,
// since every state line rounds two angles. v less its whole part is exact.
long rounded(double v) {
    if (!(std::fabs(v) < 0x1p52)) return std::lround(v);
    const auto whole = static_cast<long>(v);
    const double part = v - static_cast<double>(whole);
    // Without a branch: which way it goes falls at random.
    return whole + static_cast<long>(part >= 0.5) - static_cast<long>(part <= -0.5);
}

// Radians clockwise from up as whole degrees 0..359.
int degrees(double radians) {
    const long d = rounded(radians * 180.0 / std::numbers::pi);
    return static_cast<int>(((d % 360) + 360) % 360);
}

void put_nearest(Cursor& line, const Game& game, int r) {
    const Robot& robot = game.robot(r);
    int nearest = 0;
    double best = 0.0;
    for (int k = 1; k <= game.robot_count; ++k) {
        const Robot& other = game.robot(k);
        // Wrecks are left out here, unlike in nearest_any, so the distance in a tick's state line
        // can differ from the one a range condition shows in the same tick.
        if (k == r || !other.alive()) continue;
        const double d = distance(robot.x, robot.y, other.x, other.y);
        // nearest == 0 lets the first candidate in whatever its distance. At equal distances the
        // lower number stays.
        if (nearest == 0 || d < best) {
            nearest = k;
            best = d;
        }
    }
    if (nearest == 0) {
        line.text(" nearest none");
        return;
    }
    line.text(" nearest #")
        .number(nearest)
        .text(" bearing ")
        .number(degrees(bearing(robot, game.robot(nearest))))
        .text(" distance ")
        .decimal(best);
}

// Bit j for each of slots 1..missile_slots with a missile in flight, every slot looked at
// without a loop: a trace takes it at every step of a statement.
template <std::size_t... J>
std::uint32_t slots_in_flight(const Robot& robot, std::index_sequence<J...>) {
    return ((std::uint32_t{robot.missiles[J + 1].active > 0.0} << (J + 1)) | ...);
}

}  // namespace

void TraceText::grow(std::size_t n) {
    const std::size_t capacity = std::max({capacity_ * 2, size_ + n, std::size_t{4096}});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

void append_decimal(std::string& out, double v) {
    std::array<char, longest_decimal> text;
    out.append(text.data(), static_cast<std::size_t>(write_decimal(text.data(), v) - text.data()));
}

void take_state(RobotState& s, const Robot& robot) {
    s.x = robot.x;
    s.y = robot.y;
    s.heading = robot.heading;
    s.target_heading = robot.target_heading;
    s.heat = robot.heat;
    s.speed = robot.speed;
    s.target_speed = robot.target_speed;
    s.armor = robot.armor;
    s.hit_armor = robot.hit_armor;
    s.scan_arc = robot.scan_arc;
    s.missile_range = robot.missile_range;
    s.shift = robot.shift;
    s.scan_distance = robot.scan_distance;
    s.delay_ticks = robot.delay_ticks;
    s.reload_ticks = robot.reload_ticks;
    s.program_counter = robot.program_counter;
    s.return_depth = robot.return_depth;
    s.overburn = robot.overburn;
    s.keep_shift = robot.keep_shift;
    s.variables = robot.variables;
    s.in_flight = slots_in_flight(robot, std::make_index_sequence<missile_slots>{});
}

std::string condition_text(const CodeLine& line, int w) {
    const int opcode = line_word(line, w);
    const std::int16_t operand = line_word(line, w + 1);
    std::string text;
    // The named conditions are tried first, then the variable comparisons.
    // append_condition_outcome must use the same order, or the values shown would not belong to
    // the text before them.
    if (const ConditionKeyword* named = condition_of(opcode)) {
        append(text, named->text);
        // No space is put in between, so a sign such as the one in "RANGE<" has to be part of the
        // keyword's text.
        if (named->has_operand) text += operand_text(operand);
        return text;
    }
    const Variable v = compared_variable(opcode);
    if (v.letter == 0) {
        // An opcode in neither table still gives readable text, with its number.
        append(text, "condition ", opcode);
    } else {
        append(text, letter_of(v.letter), v.sign, operand_text(operand));
    }
    return text;
}

std::string action_text(const CodeLine& line, int w) {
    const int opcode = line_word(line, w);
    std::string text;
    if (opcode >= op::first_assignment && opcode <= op::last_assignment) {
        append(text, letter_of(-opcode), '=', operand_text(line_word(line, w + 1)));
        return text;
    }
    const ActionKeyword* action = action_of(opcode);
    if (action == nullptr) {
        if (opcode == 0) return "no action";
        append(text, "action ", opcode);
        return text;
    }
    append(text, action->text);
    switch (action->operands) {
        case ActionOperands::none:
            break;
        case ActionOperands::separate:
            append(text, " ", operand_text(line_word(line, w + 1)));
            break;
        case ActionOperands::destination_pair: {
            const int code = line_word(line, w + 1);
            text += ' ';
            if (code >= 'A' && code <= 'Z') {
                text += static_cast<char>(code);
            } else {
                put(text, code);
            }
            append(text, " ", operand_text(line_word(line, w + 2)), " ",
                   operand_text(line_word(line, w + 3)));
            break;
        }
    }
    return text;
}

void append_condition_outcome(TraceText& out, const Game& game, int r, const CodeLine& line, int w,
                              bool held, const RobotState& before, const RobotState& after) {
    const int opcode = line_word(line, w);
    const std::int16_t operand = line_word(line, w + 1);
    out += held ? " held" : " failed";
    if (condition_of(opcode) != nullptr) {
        put_named_details(out, game, r, opcode, operand, before, after);
    } else if (const Variable v = compared_variable(opcode); v.letter != 0) {
        append(out, " (", letter_of(v.letter), " ",
               before.variables[static_cast<std::size_t>(v.letter - 1)]);
        put_operand_note(out, before, operand);
        out += ')';
    }
}

void append_action_outcome(TraceText& out, const Game& game, int r, const CodeLine& line, int w,
                           const RobotState& before, const RobotState& after) {
    put_effect(out, game, r, line, w, before, after);
}

void append_variable_changes(TraceText& out, const Variables& before, const Variables& after) {
    if (before == after) return;  // most statements change none
    // Many change only the robot's own letters, which every read refreshes.
    Variables others_before = before;
    Variables others_after = after;
    for (const char letter : own_letters) {
        const auto i = static_cast<std::size_t>(letter_position(letter) - 1);
        others_before[i] = others_after[i] = 0;
    }
    if (others_before == others_after) return;
    bool first = true;
    for (int letter = 1; letter <= variable_count; ++letter) {
        const auto i = static_cast<std::size_t>(letter - 1);
        if (before[i] == after[i] || robot_letters[static_cast<std::size_t>(letter)]) continue;
        out += first ? " | " : ", ";
        first = false;
        append(out, letter_of(letter), " ", before[i], " -> ", after[i]);
    }
}

void append_robot_summary(TraceText& out, const Game& game, int r, TurretMemo& turret) {
    const Robot& robot = game.robot(r);
    // The turret's direction is made of the heading and the shift alone.
    if (!turret.known || turret.heading != robot.heading || turret.shift != robot.shift) {
        turret = {true, robot.heading, robot.shift, degrees(scan_direction(robot))};
    }
    Cursor line(out.room(3 * longest_decimal + 200));
    line.text(" at (")
        .decimal(robot.x)
        .text(", ")
        .decimal(robot.y)
        .text(") heading ")
        .number(robot.heading)
        .text(" speed ")
        .number(robot.speed)
        .text(" heat ")
        .number(robot.heat)
        .text(" armor ")
        .number(robot.armor)
        .text(" turret ")
        .number(turret.degrees);
    put_nearest(line, game, r);
    line.text("\n");
    out.keep_to(line.end());
}

}  // namespace vx

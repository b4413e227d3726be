#include "exec/actions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "display/effects.h"
#include "exec/execute.h"
#include "exec/statement.h"
#include "game/game.h"
#include "lang/opcodes.h"
#include "lang/reset.h"
#include "physics/damage.h"
#include "physics/geometry.h"
#include "support/text.h"

namespace vx {

namespace {

// The statement being carried out: robot, line and the word of the action's opcode.
struct Action {
    Game& game;
    int r;
    Robot& robot;
    const CodeLine& line;
    int w;

    // Operand k (1 = the word after the opcode), evaluated now.
    std::int16_t value(int k) const { return operand_value(game, r, line_word(line, w + k)); }
    // The raw word k after the opcode.
    std::int16_t word(int k) const { return line_word(line, w + k); }
};

// --- Wishes for motion ---------------------------------------------------------------------

void move(const Action& a) {
    a.robot.target_speed = a.value(1);
}
void turn(const Action& a) {
    a.robot.target_heading = low_word(a.robot.target_heading + a.value(1));
}
void head(const Action& a) {
    a.robot.target_heading = a.value(1);
}
void stop_turn(const Action& a) {
    a.robot.target_heading = a.robot.heading;
}
void stop_acceleration(const Action& a) {
    a.robot.target_speed = a.robot.speed;
}
void random_spin(const Action& a) {
    a.robot.target_heading = static_cast<std::int16_t>(a.game.random_below(360));
}
void burn_on(const Action& a) {
    a.robot.overburn = true;
}
void burn_off(const Action& a) {
    a.robot.overburn = false;
}

// --- Turret and scan settings --------------------------------------------------------------

// One step each way: a far-off value comes back over several ticks.
void correct_turret(Robot& robot) {
    if (robot.shift < 0.0) robot.shift += 360.0;
    if (robot.shift >= 360.0) robot.shift -= 360.0;
}

void shift(const Action& a) {
    a.robot.shift += a.value(1);
    correct_turret(a.robot);
}

void set_shift(const Action& a) {
    a.robot.shift = a.value(1);
    correct_turret(a.robot);
}

void keep_shift_on(const Action& a) {
    a.robot.keep_shift = true;
}
void keep_shift_off(const Action& a) {
    a.robot.keep_shift = false;
}

void range(const Action& a) {
    double v = a.value(1);
    if (v < 0.0) v = 0.0;
    if (v > 1000.0) v = 1000.0;
    a.robot.missile_range = v;
}

void angle(const Action& a) {
    double v = a.value(1);
    if (v < 0.0) v += 360.0;
    if (v >= 360.0) v -= 360.0;
    a.robot.scan_arc = v;
}

// --- Missiles ------------------------------------------------------------------------------

constexpr double missile_step = 13.0;
constexpr int launch_heat = 20;

// The cost of a launch: delay always, reload time only when a slot was taken.
struct Launch {
    int delay;
    int reload;
};
constexpr Launch fire_launch{1, 3};
constexpr Launch sfire_launch{3, 4};

constexpr double sfire_shortest = 20.0;
constexpr double sfire_longest = 1000.0;

Missile* first_free_slot(const Game& game, Robot& robot) {
    const int slots = std::min<int>(game.settings.max_missiles, missile_slots);
    for (int j = 1; j <= slots; ++j) {
        Missile& m = robot.missiles[static_cast<std::size_t>(j)];
        if (m.active <= 0.0) return &m;
    }
    return nullptr;
}

// Takes a slot and sends the missile off half a step ahead along the turret. With every slot in
// flight nothing happens: no heat and no reload time.
void send_missile(const Game& game, Robot& robot, Launch kind, double range) {
    Missile* m = first_free_slot(game, robot);
    if (m == nullptr) return;
    m->active = 1.0;
    ++robot.stats.missiles_fired;
    robot.reload_ticks = static_cast<std::uint8_t>(robot.reload_ticks + kind.reload);
    robot.heat = low_word(robot.heat + launch_heat);
    const UnitVector v = heading_vector(robot.heading + robot.shift);
    m->dx = v.sin * missile_step;
    m->dy = 0.0 - v.cos * missile_step;
    m->x = m->dx / 2.0 + robot.x;
    m->y = m->dy / 2.0 + robot.y;
    m->range = range;
    m->travelled = 0.0;
}

bool reloading(const Robot& robot) {
    return robot.reload_ticks > 0;
}

void fire(const Action& a) {
    if (reloading(a.robot)) return;
    add_delay(a.robot, fire_launch.delay);
    send_missile(a.game, a.robot, fire_launch, a.robot.missile_range);
}

void shoot(const Action& a) {
    const std::int16_t v = a.value(1);
    if (reloading(a.robot)) return;
    add_delay(a.robot, fire_launch.delay);
    send_missile(a.game, a.robot, fire_launch, v);
}

// The range is the last scan's finding, kept within reach; the clamped value stays.
void scan_fire(const Action& a) {
    if (reloading(a.robot)) return;
    add_delay(a.robot, sfire_launch.delay);
    if (a.robot.scan_distance < sfire_shortest) a.robot.scan_distance = sfire_shortest;
    if (a.robot.scan_distance > sfire_longest) a.robot.scan_distance = sfire_longest;
    send_missile(a.game, a.robot, sfire_launch, a.robot.scan_distance);
}

// --- Laser and self-destruction ------------------------------------------------------------

constexpr int laser_heat = 35;
constexpr int laser_heat_spread = 6;  // 0..5 more
constexpr int overburn_laser_heat = 9;
constexpr int overburn_laser_spread = 11;  // 0..10 more
constexpr double beam_width = 10.0;

// How far the beam reaches: to the nearest live robot lying within the beam's width of the
// beam point at that robot's own distance, or the full missile_range.
double beam_reach(const Game& game, int r, UnitVector direction) {
    const Robot& robot = game.robot(r);
    double reach = robot.missile_range;
    const double ux = direction.sin;
    const double uy = direction.cos;
    for (int k = 1; k <= game.robot_count; ++k) {
        const Robot& other = game.robot(k);
        if (k == r || !other.alive()) continue;
        const double dk = distance(robot.x, robot.y, other.x, other.y);
        const double px = robot.x + ux * dk;
        const double py = robot.y - uy * dk;
        const double miss = distance(other.x, other.y, px, py);
        const double along = distance(robot.x, robot.y, px, py);
        if (miss <= beam_width && along < reach) reach = along;
    }
    return reach;
}

void laser(const Action& a) {
    Robot& robot = a.robot;
    ++robot.stats.laser_shots;
    robot.heat = low_word(robot.heat + laser_heat + a.game.random_below(laser_heat_spread));
    add_delay(robot, 1);
    if (robot.overburn) {
        robot.heat =
            low_word(robot.heat + overburn_laser_heat + a.game.random_below(overburn_laser_spread));
    }
    const UnitVector direction = heading_vector(robot.heading + robot.shift);
    const double reach = beam_reach(a.game, a.r, direction);
    const double end_x = robot.x + direction.sin * reach;
    const double end_y = robot.y + (0.0 - direction.cos * reach);
    if (a.game.observer != nullptr) a.game.observer->laser_fired(a.game, a.r, end_x, end_y);
    show_laser_beam(a.game, robot.x, robot.y, end_x, end_y);
    blast_at(a.game, end_x, end_y, a.r);
    clear_laser_beam(a.game, robot.x, robot.y, end_x, end_y);
}

void destruct(const Action& a) {
    damage_robot(a.game, a.r, 100, {DamageCause::destruct});
}

// --- Flow of control -----------------------------------------------------------------------
// The scheduler advances program_counter before each line, so a jump stores the line before
// the one to run next: the label line itself, the calling line, or 0.

// The first line carrying label v's marker, 0 when there is none.
int find_label(const Robot& robot, std::int16_t v) {
    const std::int16_t marker = low_word(v + label_marker_offset);
    for (int line = 1; line <= robot.line_count; ++line) {
        if (robot.code[static_cast<std::size_t>(line)][1] == marker) return line;
    }
    return 0;
}

void go_to(const Action& a) {
    const int target = find_label(a.robot, a.value(1));
    if (target != 0) a.robot.program_counter = static_cast<std::int16_t>(target);
}

// With the stack full nothing happens at all.
void go_sub(const Action& a) {
    const std::int16_t v = a.value(1);
    Robot& robot = a.robot;
    if (robot.return_depth >= return_stack_size) return;
    const int target = find_label(robot, v);
    if (target == 0) return;
    ++robot.return_depth;
    robot.return_stack[static_cast<std::size_t>(robot.return_depth)] = robot.program_counter;
    robot.program_counter = static_cast<std::int16_t>(target);
}

void return_from_sub(const Action& a) {
    Robot& robot = a.robot;
    if (robot.return_depth <= 0) return;
    std::int16_t& top = robot.return_stack[static_cast<std::size_t>(robot.return_depth)];
    robot.program_counter = top;
    top = 0;
    --robot.return_depth;
}

void reset(const Action& a) {
    reset_program_state(a.game, a.r);
}

void delay(const Action& a) {
    const std::int16_t v = a.value(1);
    if (v > 0) add_delay(a.robot, v);
}

// --- Variables -----------------------------------------------------------------------------

constexpr int first_letter_code = 'A';
constexpr int last_letter_code = 'Z';

// Letters that read the robot's own state, whatever is stored in them.
bool system_variable(int letter) {
    return letter == letter_position('S') || letter == letter_position('Y') ||
           letter == letter_position('H') || letter == letter_position('X') ||
           letter == letter_position('D');
}

void assign(const Action& a, int letter) {
    const std::int16_t v = a.value(1);
    if (!system_variable(letter)) a.robot.variable(letter) = v;
}

// ADD and SUBTRACT name their destination by character code; a code outside A..Z names no
// variable, and the result is then dropped.
void store_letter_code(const Action& a, int sum) {
    const int code = a.word(1);
    if (code < first_letter_code || code > last_letter_code) return;
    const int letter = code - first_letter_code + 1;
    a.robot.variable(letter) = low_word(sum);
    // The next read puts the robot's state back.
    if (system_variable(letter)) a.robot.system_variables_current = false;
}

void add(const Action& a) {
    const int m = a.value(2);
    const int n = a.value(3);
    store_letter_code(a, m + n);
}

void subtract(const Action& a) {
    const int m = a.value(2);
    const int n = a.value(3);
    store_letter_code(a, m - n);
}

using ActionFunction = void (*)(const Action&);

struct ActionEntry {
    op::Action opcode;
    ActionFunction perform;
};

constexpr ActionEntry action_entries[] = {
    {op::move, move},
    {op::turn, turn},
    {op::head, head},
    {op::destruct, destruct},
    {op::fire, fire},
    {op::burn_on, burn_on},
    {op::burn_off, burn_off},
    {op::shift, shift},
    {op::range, range},
    {op::angle, angle},
    {op::goto_, go_to},
    {op::delay, delay},
    {op::shoot, shoot},
    {op::sfire, scan_fire},
    {op::setshift, set_shift},
    {op::randspin, random_spin},
    {op::lfire, laser},
    {op::gosub, go_sub},
    {op::return_, return_from_sub},
    {op::keepshift_on, keep_shift_on},
    {op::keepshift_off, keep_shift_off},
    {op::reset, reset},
    {op::stopturn, stop_turn},
    {op::stopacc, stop_acceleration},
    {op::add, add},
    {op::subtract, subtract},
};

// The entries laid out by opcode for a direct look-up; 0 stands for nothing.
constexpr std::array<ActionFunction, op::last_action + 1> actions = [] {
    std::array<ActionFunction, op::last_action + 1> by_opcode{};
    std::array<bool, op::last_action + 1> given{};
    for (const ActionEntry& e : action_entries) {
        by_opcode[static_cast<std::size_t>(e.opcode)] = e.perform;
        given[static_cast<std::size_t>(e.opcode)] = true;
    }
    for (std::size_t opcode = 1; opcode < given.size(); ++opcode) {
        if (!given[opcode]) throw "an action has no function";
    }
    return by_opcode;
}();

}  // namespace

void perform_action(Game& game, int r, const CodeLine& line, int w) {
    const int opcode = line_word(line, w);
    const Action a{game, r, game.robot(r), line, w};
    if (opcode >= op::first_assignment && opcode <= op::last_assignment) {
        assign(a, -opcode);
    } else if (opcode >= 1 && opcode < static_cast<int>(actions.size())) {
        actions[static_cast<std::size_t>(opcode)](a);
    }
    // Anything else (0, assignments past Z, unknown opcodes) does nothing.
}

}  // namespace vx

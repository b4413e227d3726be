#include "series/fingerprint.h"

#include <gnu/libc-version.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/startup.h"
#include "exec/turns.h"
#include "lang/loader.h"
#include "series/match_record.h"
#include "series/play.h"
#include "series/silent.h"

namespace vx {

namespace {

// Where a battle puts a robot after the match start placed it.
struct Place {
    double x;
    double y;
    std::int16_t heading;
    std::int16_t armor = 100;
};

struct Seat {
    std::string_view program;    // lines, one a row
    std::optional<Place> place;  // none: where the match start put it
};

struct Battle {
    std::uint32_t ticks;  // the tick limit
    std::uint16_t lines_per_tick;
    std::int16_t max_missiles;
    std::vector<Seat> seats;
};

// A melee from the match start's own places, played as a batch plays it: robots that scan,
// shoot, burn, count and wander until the tick limit ends it. The battles of placed robots after
// it reach the rules that a melee reaches only now and then.
const Battle melee{
    300,
    2,
    4,
    {
        {":1\n"
         "IF ENEMY FIRE\n"
         "IF SCAN<250 SFIRE\n"
         "IF SCAN>700 SHOOT 300\n"
         "SHIFT 17\n"
         "IF HIT GOSUB 5\n"
         "IF X<150 HEAD 90\n"
         "IF X>850 HEAD 270\n"
         "IF Y<150 HEAD 180\n"
         "IF Y>850 HEAD 0\n"
         "MOVE 70\n"
         "GOTO 1\n"
         ":5\n"
         "RANDSPIN\n"
         "RETURN",
         {}},
        {"BURN-ON\n"
         "MOVE 100\n"
         "IF RANGE<150 LFIRE\n"
         "IF HEAT>250 BURN-OFF\n"
         "IF HEAT<50 BURN-ON\n"
         "IF OVERBURN-ON TURN 9\n"
         "IF OVERBURN-OFF TURN -21\n"
         "IF RANGE>600 SETSHIFT 45\n"
         "KEEPSHIFT-ON\n"
         "IF SPEED>90 STOPACC\n"
         "IF SPEED<10 MOVE 100",
         {}},
        {"A=5\n"
         ":2\n"
         "ADD A A 1\n"
         "SUBTRACT B A 3\n"
         "IF A>40 A=-7\n"
         "IF A<0 ADD A A 50\n"
         "IF B=10 ANGLE 25\n"
         "IF A=20 RANGE 400\n"
         "C=A\n"
         "IF ATSPEED TURN 33\n"
         "IF ATHEAD MOVE 80\n"
         "IF NUMROBOTS>4 DELAY 3\n"
         "IF NUMROBOTS<3 RESET\n"
         "IF NUMROBOTS=4 KEEPSHIFT-OFF\n"
         "IF ARMOR<60 STOPTURN\n"
         "IF ARMOR>90 SHIFT -29\n"
         "IF RANDOM FIRE\n"
         "GOTO 2",
         {}},
        {"ANGLE 45\n"
         "MOVE 100\n"
         "IF ENEMY LFIRE\n"
         "SHIFT 30\n"
         "IF SCAN<40 DESTRUCT",
         {}},
        {"MOVE 100\n"
         "IF X>999 HEAD 180\n"
         "IF Y>999 HEAD 270\n"
         "IF X<1 HEAD 0\n"
         "IF Y<1 HEAD 90\n"
         "IF ENEMY SHOOT 60\n"
         "SHIFT 23",
         {}},
        {"BURN-ON\n"
         "LFIRE\n"
         "SHIFT 7\n"
         "LFIRE\n"
         "TURN 3",
         {}},
    },
};

// A robot that tests every condition while it holds and while it does not, beside one that
// shoots at it, one far off with another that finds it just within reach, and two that run hot
// until the heat damages and destroys them, the second cooling down now and then.
const Battle tests{
    250,
    4,
    4,
    {
        {"IF ARMOR>99 MOVE 40\n"
         "IF ARMOR<100 SETSHIFT 90\n"
         "IF RANDOM SHIFT 25\n"
         "IF X<500 C=1\n"
         "IF Y<500 TURN 1\n"
         "IF X>500 TURN -1\n"
         "IF Y>500 KEEPSHIFT-ON\n"
         "IF SPEED<30 MOVE 40\n"
         "IF ATSPEED TURN 5\n"
         "IF SPEED>30 STOPACC\n"
         "IF OVERBURN-ON BURN-OFF\n"
         "IF OVERBURN-OFF TURN 7\n"
         "IF HEAT<30 LFIRE\n"
         "IF HEAT>30 KEEPSHIFT-OFF\n"
         "IF ENEMY FIRE\n"
         "IF RANGE<100 STOPTURN\n"
         "IF RANGE>40 ANGLE 30\n"
         "IF SCAN<300 RANGE 500\n"
         "IF SCAN>50 SFIRE\n"
         "ADD A A 1\n"
         "IF NUMROBOTS>4 TURN 2\n"
         "IF NUMROBOTS<5 SUBTRACT B A 1\n"
         "IF NUMROBOTS=5 DELAY 1\n"
         "BURN-ON\n"
         "IF HIT HEAD 200\n"
         "IF ATHEAD RANDSPIN\n"
         "IF A=3 GOSUB 9\n"
         "IF A<3 ADD B B 1\n"
         "IF A>2 RESET\n"
         ":9\n"
         "SHOOT 50\n"
         "RETURN",
         Place{492, 485, 135}},
        {"FIRE\nDELAY 4\nSHIFT 3", Place{560, 560, 315}},
        {"BURN-ON\nLFIRE\nLFIRE\nLFIRE", Place{100, 900, 270}},
        {"DELAY 100", Place{900, 100, 0}},
        {"BURN-ON\nLFIRE\nLFIRE\nLFIRE\nADD A A 1\nIF A>4 DELAY 60", Place{900, 900, 90}},
        {"RANGE 100\nIF ENEMY FIRE\nDELAY 5", Place{900, 199.5, 0}},
    },
};

// Six robots close together: collisions, bursts on robots, the laser on a robot in overburn,
// and destructions whose explosions destroy others.
const Battle crowd{
    200,
    3,
    10,
    {
        {"MOVE 40\nFIRE\nSHIFT 60", Place{500, 500, 90}},
        {"BURN-ON\nMOVE 30\nLFIRE\nSHIFT 45", Place{530, 500, 270}},
        {"MOVE 50\nIF HIT DESTRUCT", Place{500, 530, 0, 30}},
        {"SHOOT 20\nTURN 40\nMOVE 20", Place{470, 500, 90, 60}},
        {"BURN-ON\nMOVE 100\nIF RANGE<25 SFIRE\nSFIRE", Place{500, 470, 180}},
        {"LFIRE\nSHIFT 90", Place{540, 540, 315, 40}},
    },
};

// A destruction among robots that stand just inside and just outside the edges of its damage
// bands and its reach; in the first the nearest is destroyed too and explodes in its turn, in
// the second a survivor's scan finds another just inside the edge of its arc.
const Battle blast_edges{
    4,
    1,
    4,
    {
        {"DESTRUCT", Place{500, 500, 0}},
        {"DELAY 50", Place{505.5, 500, 0, 20}},
        {"DELAY 50", Place{500, 513.5, 0}},
        {"DELAY 50", Place{478.5, 500, 0}},
        {"DELAY 50", Place{500, 470.5, 0}},
        {"DELAY 50", Place{545.5, 500, 0}},
    },
};

const Battle blast_edges_beyond{
    4,
    1,
    4,
    {
        {"DESTRUCT", Place{500, 500, 0}},
        {"DELAY 50", Place{506.5, 500, 0}},
        {"IF ENEMY FIRE\nDELAY 50", Place{500, 514.5, 351}},
        {"DELAY 50", Place{477.5, 500, 0}},
        {"DELAY 50", Place{500, 469.5, 0}},
        {"DELAY 50", Place{455.5, 500, 0}},
    },
};

// Missiles that burst at the end of their range beside robots at the edges of the burst's
// bands, and one that bursts on the wall; a laser whose beam ends beside robots, one of them in
// overburn.
const Battle bursts_and_beams{
    30,
    2,
    4,
    {
        {"SHOOT 100\nDELAY 50", Place{500, 300, 90}},
        {"DELAY 50", Place{610.5, 314.5, 0, 1}},
        {"DELAY 50", Place{610.5, 281.5, 0}},
        {"BURN-ON\nDELAY 50", Place{300, 703.5, 0}},
        {"RANGE 200\nLFIRE\nDELAY 50", Place{500, 700, 270}},
        {"SHOOT 900\nDELAY 50", Place{20, 900, 270}},
    },
};

const std::vector<const Battle*> battles{
    &melee, &tests, &crowd, &blast_edges, &blast_edges_beyond, &bursts_and_beams};

constexpr std::uint64_t battle_seed = 0x5eed;

constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t fnv_prime = 0x100000001b3ULL;

// Word by word: one word changed anywhere changes the hash.
class Hash {
  public:
    void add(std::int64_t v) { value_ = (value_ ^ static_cast<std::uint64_t>(v)) * fnv_prime; }
    void add_real(double v) { add(std::bit_cast<std::int64_t>(v)); }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = fnv_offset;
};

// Everything of the robots that a rule can change.
void hash_state(Hash& hash, const Game& game) {
    hash.add(game.tick);
    hash.add(game.alive_count);
    for (int r = 1; r <= game.robot_count; ++r) {
        const Robot& robot = game.robot(r);
        for (const double v : {robot.x, robot.y, robot.scan_arc, robot.missile_range, robot.shift,
                               robot.scan_distance}) {
            hash.add_real(v);
        }
        for (const int v :
             {int{robot.heading}, int{robot.target_heading}, int{robot.heat}, int{robot.speed},
              int{robot.target_speed}, int{robot.armor}, int{robot.hit_armor},
              int{robot.delay_ticks}, int{robot.reload_ticks}, int{robot.program_counter},
              int{robot.return_depth}, int{robot.overburn}, int{robot.keep_shift}}) {
            hash.add(v);
        }
        for (const std::int16_t v : robot.variables)
            hash.add(v);
        for (const Missile& m : robot.missiles) {
            for (const double v : {m.active, m.travelled, m.range, m.x, m.y})
                hash.add_real(v);
        }
        const MatchStats& s = robot.stats;
        for (const std::uint32_t v : {s.ticks_survived, s.kills, s.missiles_fired, s.missiles_hit,
                                      s.laser_shots, s.laser_hits}) {
            hash.add(v);
        }
        for (std::size_t c = 0; c < damage_cause_count; ++c) {
            hash.add(s.damage_dealt[c]);
            hash.add(s.damage_taken[c]);
        }
    }
}

void compile_program(Game& game, int r, std::string_view program) {
    Robot& robot = game.robot(r);
    robot.name = "R" + std::to_string(r);
    while (!program.empty()) {
        const std::size_t end = program.find('\n');
        const std::string_view text = program.substr(0, end);
        program = end == std::string_view::npos ? std::string_view{} : program.substr(end + 1);
        const int line = ++robot.line_count;
        if (classify_source_line(text) == SourceLine::label) {
            robot.code[static_cast<std::size_t>(line)][1] = label_word(text);
        } else {
            tokenize_and_compile(game, r, line, text);
        }
    }
}

void put(Robot& robot, const Place& place) {
    robot.x = place.x;
    robot.y = place.y;
    robot.heading = robot.target_heading = place.heading;
    robot.armor = place.armor;
}

// Plays the battle to its end: a battle of placed robots hashing the state after every tick, the
// melee from the match start's places hashing its record and its last state.
void play(Hash& hash, const Battle& battle, MatchObserver* observer) {
    SilentServices services(battle_seed);
    Game game(services.services());
    game.settings.lines_per_tick = battle.lines_per_tick;
    game.settings.max_missiles = battle.max_missiles;
    game.robot_count = static_cast<int>(battle.seats.size());
    game.max_ticks = battle.ticks;
    game.observer = observer;
    for (int r = 1; r <= game.robot_count; ++r)
        compile_program(game, r, battle.seats[static_cast<std::size_t>(r - 1)].program);
    const bool placed = std::any_of(battle.seats.begin(), battle.seats.end(),
                                    [](const Seat& seat) { return seat.place.has_value(); });
    if (!placed) {
        // As a batch plays its matches.
        const MatchRecord record = play_match(game, 1);
        hash.add(record.winner);
        hash.add(record.tick_limit);
        hash_state(hash, game);
        return;
    }
    begin_match(game, 1);
    for (int r = 1; r <= game.robot_count; ++r) {
        const std::optional<Place>& place = battle.seats[static_cast<std::size_t>(r - 1)].place;
        if (place) put(game.robot(r), *place);
    }
    do {
        play_turns(game);
        hash_state(hash, game);
    } while (game.alive_count > 1 && !game.at_tick_limit());
}

std::string compiler() {
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "g++ " __VERSION__;
#else
    return "an unknown compiler";
#endif
}

std::string processor() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i386";
#elif defined(__arm__)
    return "arm";
#elif defined(__powerpc64__)
    return "ppc64";
#elif defined(__riscv)
    return "riscv";
#else
    return "an unknown processor";
#endif
}

}  // namespace

std::string battle_fingerprint(MatchObserver* observer) {
    Hash hash;
    // The engine's version first: short battles need not meet the rare inputs where a new
    // arithmetic shows (version 2's own trigonometry plays them as version 1 did), and a hill
    // and its workers compare fingerprints alone.
    hash.add(engine_version);
    for (const Battle* battle : battles)
        play(hash, *battle, observer);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.value()));
    return text;
}

EngineIdentity engine_identity() {
    return {battle_fingerprint(nullptr), std::string(product_name) + " " + product_version + ", " +
                                             compiler() + ", " + processor() + ", glibc " +
                                             gnu_get_libc_version()};
}

}  // namespace vx

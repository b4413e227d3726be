// Random robot programs, compiled from statement texts, built from valid word sequences and
// made of raw words, fight on six robots for thousands of ticks. Whatever they do, every value
// the engine keeps must stay in its range after every tick.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "exec/execute.h"
#include "fakes/fakes.h"
#include "lang/loader.h"
#include "lang/opcodes.h"
#include "lang/reset.h"
#include "physics/missiles.h"
#include "physics/motion.h"

namespace vx {
namespace {

struct Keyword {
    const char* text;
    bool operand;
};

constexpr std::array<Keyword, 24> condition_keywords{{
    {"ARMOR>", true},
    {"ARMOR<", true},
    {"RANDOM", false},
    {"X<", true},
    {"Y<", true},
    {"X>", true},
    {"Y>", true},
    {"SPEED<", true},
    {"SPEED>", true},
    {"OVERBURN-ON", false},
    {"OVERBURN-OFF", false},
    {"HEAT<", true},
    {"HEAT>", true},
    {"ENEMY", false},
    {"RANGE<", true},
    {"RANGE>", true},
    {"SCAN<", true},
    {"SCAN>", true},
    {"NUMROBOTS>", true},
    {"NUMROBOTS<", true},
    {"NUMROBOTS=", true},
    {"HIT", false},
    {"ATSPEED", false},
    {"ATHEAD", false},
}};

constexpr std::array<Keyword, 24> action_keywords{{
    {"MOVE", true},           {"TURN", true},     {"HEAD", true},      {"DESTRUCT", false},
    {"FIRE", false},          {"BURN-ON", false}, {"BURN-OFF", false}, {"SHIFT", true},
    {"RANGE", true},          {"ANGLE", true},    {"GOTO", true},      {"DELAY", true},
    {"SHOOT", true},          {"SFIRE", false},   {"SETSHIFT", true},  {"RANDSPIN", false},
    {"LFIRE", false},         {"GOSUB", true},    {"RETURN", false},   {"KEEPSHIFT-ON", false},
    {"KEEPSHIFT-OFF", false}, {"RESET", false},   {"STOPTURN", false}, {"STOPACC", false},
}};

// Words with a meaning somewhere: opcodes, the ends of their ranges, variables, labels.
constexpr std::array<int, 26> telling_words{0,      1,     13,  25,  26,   27,   -1,    -26,  -27,
                                            -32768, 32767, 100, 101, 124,  125,  200,   201,  230,
                                            260,    286,   289, 290, 1000, 1005, 10026, 10027};

class Programs {
  public:
    explicit Programs(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < percent; }

    char letter() { return static_cast<char>('A' + below(26)); }

    std::string number_text() {
        if (chance(10)) return std::string("$").append(std::to_string(below(90) + 10));
        return std::to_string(below(2400) - 700);
    }
    std::string operand_text() { return chance(30) ? std::string(1, letter()) : number_text(); }

    std::string condition_text() {
        if (chance(25)) return std::string(1, letter()) + "=<>"[below(3)] + operand_text();
        const Keyword& k = condition_keywords[static_cast<std::size_t>(below(24))];
        return std::string(k.text) + (k.operand ? operand_text() : "");
    }

    std::string action_text() {
        const int pick = below(30);
        if (pick < 24) {
            const Keyword& k = action_keywords[static_cast<std::size_t>(pick)];
            if (!k.operand) return k.text;
            const bool jump = std::string(k.text) == "GOTO" || std::string(k.text) == "GOSUB";
            return std::string(k.text) + " " + (jump ? std::to_string(below(6)) : operand_text());
        }
        if (pick < 27) {
            return std::string(pick % 2 ? "ADD " : "SUBTRACT ") + letter() + " " + operand_text() +
                   " " + operand_text();
        }
        char target = letter();
        while (std::string("SYDXH").find(target) != std::string::npos)
            target = letter();
        const std::string value =
            chance(30) ? std::string(1, letter()) : std::to_string(below(19999) - 9999);
        return std::string(1, target) + "=" + value;
    }

    std::string statement_text() {
        std::string text;
        for (int n = below(4); n > 0; --n)
            text += (text.empty() ? "IF " : " AND ") + condition_text();
        return (text.empty() ? "" : text + " ") + action_text();
    }

    std::int16_t operand_word() {
        if (chance(30)) return static_cast<std::int16_t>(10001 + below(26));
        if (chance(10))
            return static_cast<std::int16_t>(telling_words[static_cast<std::size_t>(below(26))]);
        return static_cast<std::int16_t>(below(2400) - 700);
    }

    // Conditions and an action as the compiler lays them out, written straight into words.
    CodeLine valid_words() {
        CodeLine line;
        int w = 1;
        for (int n = below(4); n > 0; --n) {
            const int pick = below(24 + 78);
            const int comparison = (pick - 24) / 26, letter = 1 + (pick - 24) % 26;
            const int opcode =
                pick < 24 ? op::first_named_condition + pick
                          : op::variable_equal +
                                comparison * (op::variable_below - op::variable_equal) + letter;
            line[w++] = static_cast<std::int16_t>(opcode);
            if (pick >= 24 || condition_keywords[static_cast<std::size_t>(pick)].operand) {
                line[w++] = operand_word();
            }
        }
        const int opcode = chance(20) ? -(1 + below(26)) : 1 + below(op::last_action);
        line[w++] = static_cast<std::int16_t>(opcode);
        if (opcode == op::add || opcode == op::subtract)
            line[w++] = static_cast<std::int16_t>('A' + below(26));
        for (int k = 0; k < 2 && w <= words_per_line; ++k)
            line[w++] = operand_word();
        return line;
    }

    CodeLine raw_words() {
        CodeLine line;
        for (int w = 1; w <= words_per_line; ++w) {
            line[w] =
                chance(50)
                    ? static_cast<std::int16_t>(telling_words[static_cast<std::size_t>(below(26))])
                    : static_cast<std::int16_t>(below(65536) - 32768);
        }
        return line;
    }

    void fill(Game& game, int r) {
        Robot& robot = game.robot(r);
        const int lines = chance(5) ? max_code_lines : 1 + below(30);
        for (int line = 1; line <= lines; ++line) {
            CodeLine& code = robot.code[static_cast<std::size_t>(line)];
            code = CodeLine{};
            const int kind = below(10);
            if (kind == 0) {
                code[1] = static_cast<std::int16_t>(1000 + below(6));
            } else if (kind <= 4) {
                tokenize_and_compile(game, r, line, statement_text());
            } else if (kind <= 7) {
                code = valid_words();
            } else {
                code = raw_words();
            }
        }
        robot.line_count = static_cast<std::int16_t>(lines);
    }

  private:
    std::mt19937 rng_;
};

void tick(Game& game) {
    const int slots = game.settings.max_missiles;
    for (int i = 1; i <= game.robot_count; ++i) {
        for (int j = 1; j <= slots; ++j) {
            if (game.robot(i).missiles[static_cast<std::size_t>(j)].active > 0.0) {
                advance_missile(game, i, j);
            }
        }
        if (!game.robot(i).alive()) continue;
        execution_phase(game, i);
        motion_step(game, i);
        overheat_check(game, i);
    }
}

void expect_sound_state(const Game& game, int tick_number) {
    for (int i = 1; i <= game.robot_count; ++i) {
        const Robot& r = game.robot(i);
        SCOPED_TRACE("tick " + std::to_string(tick_number) + " robot " + std::to_string(i));
        ASSERT_GE(r.armor, 0);
        ASSERT_LE(r.armor, 100);
        ASSERT_GE(r.speed, 0);
        ASSERT_LE(r.speed, 100);
        ASSERT_LE(r.heat, 550);
        ASSERT_GE(r.x, 0.0);
        ASSERT_LE(r.x, 1000.0);
        ASSERT_GE(r.y, 0.0);
        ASSERT_LE(r.y, 1000.0);
        ASSERT_GE(r.program_counter, 0);
        ASSERT_LE(r.program_counter, r.line_count);
        ASSERT_GE(r.return_depth, 0);
        ASSERT_LE(r.return_depth, return_stack_size);
        for (int j = 0; j <= missile_slots; ++j) {
            if (j == 0 || j > game.settings.max_missiles) {
                ASSERT_LE(r.missiles[static_cast<std::size_t>(j)].active, 0.0) << "slot " << j;
            }
        }
    }
}

// A new match at places of this run's own; in crowded runs every robot starts within 100
// units of the centre, so that collisions, splash damage and chain reactions happen often.
void start_match(fake::World& world, Programs& programs, bool crowded) {
    Game& game = world.game;
    for (int r = 1; r <= game.robot_count; ++r) {
        world.random.script({programs.below(900), programs.below(900), programs.below(360)});
        reset_robot(game, r);
        if (!crowded) continue;
        Robot& robot = game.robot(r);
        robot.x = 450.0 + (robot.x - 50.0) / 9.0;
        robot.y = 450.0 + (robot.y - 50.0) / 9.0;
    }
}

TEST(EngineProperty, RandomProgramsKeepEveryValueInRange) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fake::World w;
        Game& g = w.game;
        Programs programs(seed);
        g.settings.lines_per_tick =
            static_cast<std::uint16_t>(programs.chance(20) ? 20 : 1 + programs.below(4));
        g.settings.max_missiles = static_cast<std::int16_t>(programs.below(11));
        g.settings.graphics_on = programs.chance(50);
        g.settings.sound_on = programs.chance(50);
        g.settings.bars_on = programs.chance(50);
        g.max_x = 639;
        g.max_y = 479;
        g.max_color = 15;
        g.robot_count = max_robots;
        for (int r = 1; r <= max_robots; ++r)
            programs.fill(g, r);
        const bool crowded = seed % 2 == 0;
        start_match(w, programs, crowded);
        for (int t = 1; t <= 3000; ++t) {
            tick(g);
            expect_sound_state(g, t);
            if (::testing::Test::HasFatalFailure()) return;
            // A match ends with one robot left, or is called off to try new places.
            if (g.live_robots() <= 1 || t % 1000 == 0) start_match(w, programs, crowded);
        }
    }
}

}  // namespace
}  // namespace vx

// A battle of two or three arbitrary robot programs, run for a bounded number of ticks, with the
// engine's guarantees checked after every tick.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/match_loop.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "lang/loader.h"
#include "lang/reset.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

namespace {

constexpr int max_ticks = 1500;

// The first bytes choose the settings; the rest, split at each 0xFF byte, are the programs.
struct Input {
    int robots = 2;
    int lines_per_tick = 2;
    int max_missiles = 4;
    std::uint64_t seed = 0;
    std::string_view programs;
};

Input parse(const std::uint8_t* data, std::size_t size) {
    Input in;
    if (size >= 4) {
        in.robots = 2 + data[0] % 2;
        in.lines_per_tick = 1 + data[1] % 8;
        in.max_missiles = data[2] % 11;
        in.seed = data[3];
        data += 4;
        size -= 4;
    }
    in.programs = {reinterpret_cast<const char*>(data), size};
    return in;
}

void check(bool holds) {
    if (!holds) std::abort();
}

void check_invariants(const vx::Game& game) {
    for (int r = 1; r <= game.robot_count; ++r) {
        const vx::Robot& robot = game.robot(r);
        check(robot.armor >= 0 && robot.armor <= 100);
        check(robot.speed >= 0 && robot.speed <= 100);
        check(robot.heat <= 550);
        check(robot.x >= 0.0 && robot.x <= 1000.0 && robot.y >= 0.0 && robot.y <= 1000.0);
        check(robot.return_depth >= 0 && robot.return_depth <= vx::return_stack_size);
        for (int m = game.settings.max_missiles + 1; m <= vx::missile_slots; ++m) {
            check(robot.missiles[static_cast<std::size_t>(m)].active <= 0.0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The working directory stays as it is: libFuzzer writes findings and corpus relative to it,
    // a crash included. So the robot is named by a full path, which a short directory keeps
    // within a name's 20 characters.
    static vx::fake::TempDir dir(vx::fake::TempDir::short_pattern);
    const Input in = parse(data, size);

    vx::fake::World w;
    vx::Game& game = w.game;
    w.random = vx::fake::ScriptedRandom(in.seed);
    game.settings.graphics_on = false;
    game.settings.lines_per_tick = static_cast<std::uint16_t>(in.lines_per_tick);
    game.settings.max_missiles = static_cast<std::int16_t>(in.max_missiles);

    std::string_view rest = in.programs;
    for (int r = 1; r <= in.robots; ++r) {
        const std::size_t cut = rest.find('\xff');
        const std::string_view program = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        game.robot_count = static_cast<std::int16_t>(r);
        const std::string file = std::to_string(r);
        game.robot(r).name = dir.path() + "/" + file;
        dir.write(file + ".VX", program);
        try {
            vx::load_robot(game, r);
        } catch (const vx::RunEnd&) {
            // A program that does not compile takes part as an empty one.
            game.robot(r).code = {};
            game.robot(r).line_count = 0;
        }
    }
    for (int r = 1; r <= game.robot_count; ++r)
        vx::reset_robot(game, r);
    for (int tick = 0; tick < max_ticks; ++tick) {
        vx::play_tick(game);
        check_invariants(game);
        if (game.alive_count <= 1) break;
        if (tick % 100 == 0) w.console.pieces.clear();
    }
    return 0;
}

// Records a battle of two arbitrary robot programs, under arbitrary names and a configuration's
// name made of arbitrary bytes, as a replay and its page: every line of the replay is JSON that
// reads back, the compressed replay inflates to those lines, and the page carries it.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>

#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "lang/loader.h"
#include "platform/run_end.h"
#include "replay/gzip.h"
#include "replay/replay_recorder.h"
#include "series/play.h"
#include "web/page_text.h"
#include "web/replay_page.h"

namespace {

constexpr int max_ticks = 400;

void check(bool holds) {
    if (!holds) std::abort();
}

// The next piece of `rest`, up to a 0xFF byte.
std::string_view next_piece(std::string_view& rest) {
    const std::size_t cut = rest.find('\xff');
    const std::string_view piece = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    return piece;
}

}  // namespace

// The input, split at each 0xFF byte: the configuration's name, then for each of two robots its
// name (its first 20 bytes) and its program.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vx::fake::TempDir dir(vx::fake::TempDir::short_pattern);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    vx::fake::World w;
    vx::Game& game = w.game;
    game.settings.graphics_on = false;
    game.config_file_name = std::string(next_piece(rest));
    game.max_ticks = max_ticks;
    for (int r = 1; r <= 2; ++r) {
        const std::string name(next_piece(rest).substr(0, 20));
        const std::string file = std::to_string(r);
        dir.write(file + ".VX", next_piece(rest));
        game.robot_count = static_cast<std::int16_t>(r);
        game.robot(r).name = dir.path() + "/" + file;
        try {
            vx::load_robot(game, r);
        } catch (const vx::RunEnd&) {
            // A program that does not compile takes part as an empty one.
            game.robot(r).code = {};
            game.robot(r).line_count = 0;
        }
        game.robot(r).name = name;
    }
    vx::ReplayRecorder recorder("Varkonix fuzz");
    game.observer = &recorder;
    vx::play_match(game, 1);
    recorder.finish();
    std::istringstream lines(recorder.lines());
    for (std::string line; std::getline(lines, line);)
        check(!nlohmann::json::parse(line, nullptr, false).is_discarded());
    const std::string compressed = vx::gzip(recorder.lines());
    check(vx::gunzip(compressed) == recorder.lines());
    const std::string page = vx::replay_page(compressed, recorder.title());
    check(page.starts_with("<!DOCTYPE html>") &&
          page.find(vx::base64(compressed)) != std::string::npos);
    return 0;
}

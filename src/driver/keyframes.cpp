#include "driver/keyframes.h"

#include <algorithm>

#include "driver/match_loop.h"
#include "driver/unseen_game.h"

namespace vx {

namespace {

// A screen is mostly runs of one colour: the arena's black above all.
std::vector<std::uint8_t> to_runs(const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> runs;
    for (std::size_t i = 0; i < pixels.size();) {
        const std::uint8_t color = pixels[i];
        std::size_t n = 1;
        while (n < 255 && i + n < pixels.size() && pixels[i + n] == color)
            ++n;
        runs.push_back(static_cast<std::uint8_t>(n));
        runs.push_back(color);
        i += n;
    }
    return runs;
}

std::vector<std::uint8_t> from_runs(const std::vector<std::uint8_t>& runs) {
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i + 1 < runs.size(); i += 2)
        pixels.insert(pixels.end(), runs[i], runs[i + 1]);
    return pixels;
}

}  // namespace

void KeyFrames::match_started(const Game& game) {
    frames_.clear();
    spacing_ = first_spacing;
    keep(game);
}

void KeyFrames::keep(const Game& game) {
    if (frames_.size() == most_kept) {
        // Every other moment goes, the first (the match's start) stays.
        std::vector<KeyFrame> thinned;
        thinned.reserve(most_kept);
        for (std::size_t i = 0; i < frames_.size(); i += 2)
            thinned.push_back(std::move(frames_[i]));
        frames_ = std::move(thinned);
        spacing_ *= 2;
        if (game.tick % spacing_ != 0) return;
    }
    KeyFrame& k = frames_.emplace_back();
    k.tick = game.tick;
    k.robots.assign(game.robots.begin(), game.robots.begin() + game.robot_count + 1);
    k.alive_count = game.alive_count;
    k.status_counter = game.status_counter;
    k.pace_counter = game.pace_counter;
    k.random = game.random.place();
    if (game.settings.graphics_on) {
        k.drawing = game.graphics.save_screen();
        k.screen_runs = to_runs(k.drawing.pixels);
        k.drawing.pixels.clear();
        k.drawing.pixels.shrink_to_fit();
    }
}

void KeyFrames::go_back_to(Game& game, std::uint32_t tick) const {
    if (frames_.empty()) return;
    const auto after =
        std::upper_bound(frames_.begin(), frames_.end(), tick,
                         [](std::uint32_t t, const KeyFrame& k) { return t < k.tick; });
    const KeyFrame& k = after == frames_.begin() ? frames_.front() : *(after - 1);

    UnseenGame unseen_game(game, true);
    Game& unseen = unseen_game.game;
    std::copy(k.robots.begin(), k.robots.end(), unseen.robots.begin());
    unseen.alive_count = k.alive_count;
    unseen.status_counter = k.status_counter;
    unseen.pace_counter = k.pace_counter;
    unseen.tick = k.tick;
    unseen.random.go_to(k.random);
    ScreenState picture = k.drawing;
    if (game.settings.graphics_on) {
        picture.pixels = from_runs(k.screen_runs);
        unseen.graphics.restore_screen(picture);
    }
    while (unseen.tick < tick)
        play_step(unseen);

    game.robots = unseen.robots;
    game.alive_count = unseen.alive_count;
    game.status_counter = unseen.status_counter;
    game.pace_counter = unseen.pace_counter;
    game.tick = unseen.tick;
    game.tick_key = 0;
    if (game.settings.graphics_on) game.graphics.restore_screen(unseen.graphics.save_screen());
}

}  // namespace vx

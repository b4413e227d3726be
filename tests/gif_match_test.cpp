// A match recorded through the match loop, read back with giflib.
#include <gtest/gtest.h>

#include "display/graphics_start.h"
#include "driver/match_loop.h"
#include "fakes/fakes.h"
#include "fakes/gif_frames.h"
#include "fakes/robots.h"
#include "fakes/temp_dir.h"
#include "image/gif_recorder.h"
#include "lang/opcodes.h"

namespace vx {
namespace {

constexpr int every = 3;
constexpr int ticks = 10;
constexpr int beam_color = 9;
constexpr int laser_ring_color = 2;

// Passes everything on to the GIF recorder and keeps the screen at the end of every tick.
struct TickScreens : ScreenRecorder {
    TickScreens(GifRecorder& gif, const SoftwareGraphics& graphics)
        : gif(gif), graphics(graphics) {}
    void record_only() override { gif.record_only(); }
    void begin() override { gif.begin(); }
    void transient_shown() override { gif.transient_shown(); }
    void step_done() override {
        gif.step_done();
        screens.push_back(graphics.screen());
    }
    void end(std::string_view caption) override { gif.end(caption); }

    GifRecorder& gif;
    const SoftwareGraphics& graphics;
    std::vector<Framebuffer> screens;
};

struct Played {
    std::string console;
    std::vector<int> delays;
    std::vector<int> tones;
    std::vector<Framebuffer> screens;
    fake::GifFrames gif;
};

// Robot 1 fires its laser once, 200 units up, in the first tick, then sits; robot 2 sits far
// away. Q ends the match after ten ticks.
Played play(bool graphics, bool record) {
    fake::TempDir dir;
    fake::World w;
    HeadlessDisplay window;
    GifRecorder gif(window, dir.path() + "/match.gif", every);
    SoftwareGraphics recorded_graphics(gif);
    TickScreens screens(gif, recorded_graphics);
    Game game(Services{w.console, w.keyboard, w.clock, w.random, w.speaker,
                       record ? static_cast<Graphics&>(recorded_graphics) : w.graphics});
    game.settings.graphics_on = graphics;
    game.settings.status_interval = 3;
    if (record) {
        EXPECT_TRUE(gif.open_file());
        game.recorder = &screens;
        if (!graphics) gif.record_only();  // as start-up does with the text display
    }
    if (game.draws()) start_graphics(game);
    fake::put_robot(game, 1, 500, 500);
    fake::load_program(game, 1, {{op::range, 200}, {op::lfire}, {op::delay, 200}});
    fake::put_robot(game, 2, 100, 900);
    fake::load_program(game, 2, {{op::delay, 200}});
    w.random.script({450, 450, 0, 50, 850, 0});  // the places of both at the match start
    w.keyboard.type(std::string(ticks - 1, 'x') + "Q");
    play_matches(game);
    return {w.console.text(), w.clock.delays, w.speaker.tones, screens.screens,
            record ? fake::read_gif(dir.path() + "/match.gif") : fake::GifFrames{}};
}

TEST(GifMatch, APictureEveryNTicksIsTheScreenOfItsTickWithTheLaserOfItsTicks) {
    for (bool graphics : {true, false}) {
        const Played p = play(graphics, true);
        ASSERT_EQ(p.screens.size(), static_cast<std::size_t>(ticks));
        const fake::GifFrames& read = p.gif;
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.width, 640);
        EXPECT_EQ(read.height, 480);
        EXPECT_EQ(read.palette, mode_palette(16));
        std::vector<int> delays;
        for (const fake::GifImage& image : read.images)
            delays.push_back(image.delay);
        EXPECT_EQ(delays, (std::vector<int>{6, 6, 6, 200})) << graphics;
        ASSERT_EQ(read.pictures.size(), 4u);

        // Ticks 4 to 6 draw nothing that goes away within them.
        EXPECT_EQ(read.pictures[1].pixels, p.screens[5].pixels) << graphics;
        EXPECT_EQ(read.pictures[3].pixels, p.screens[9].pixels) << graphics;
        // Ticks 1 to 3: the screen of tick 3, and on its black the beam and the rings of the
        // laser fired in tick 1, which were gone at the end of that tick.
        int beam = 0;
        int rings = 0;
        for (std::size_t i = 0; i < p.screens[2].pixels.size(); ++i) {
            const int shown = read.pictures[0].pixels[i];
            const int screen = p.screens[2].pixels[i];
            if (shown == screen) continue;
            EXPECT_EQ(screen, 0);
            beam += shown == beam_color;
            rings += shown == laser_ring_color;
        }
        EXPECT_GT(beam, 50) << graphics;
        EXPECT_GT(rings, 100) << graphics;
    }
}

TEST(GifMatch, RecordingChangesNothingThatIsShownOrHeard) {
    for (bool graphics : {true, false}) {
        const Played plain = play(graphics, false);
        const Played recorded = play(graphics, true);
        EXPECT_EQ(recorded.console, plain.console) << graphics;
        EXPECT_EQ(recorded.delays, plain.delays) << graphics;
        EXPECT_EQ(recorded.tones, plain.tones) << graphics;
    }
}

}  // namespace
}  // namespace vx

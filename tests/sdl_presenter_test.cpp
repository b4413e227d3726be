#include "window/sdl_presenter.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "fakes/scoped_env.h"
#include "fakes/temp_dir.h"
#include "graphics/software_graphics.h"
#include "platform/run_end.h"

namespace vx {
namespace {

// SDL's invisible video driver, asked for by name, stands in for a display.
class Presenter : public ::testing::Test {
  protected:
    void SetUp() override {
        graphics.register_driver(GraphicsDriverFile::ega_vga);
        graphics.initgraph(0, 0);
        ASSERT_EQ(graphics.graphresult(), graph_error::ok);
    }
    void type(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        SDL_PushEvent(&event);
    }
    void press(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    std::string keys() {
        std::string typed;
        while (queue.keypressed())
            typed += queue.readkey();
        return typed;
    }

    fake::ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
    KeyQueue queue;
    fake::FakeStopwatch time;
    SdlPresenter window{queue, "Varkonix test", time};
    SoftwareGraphics graphics{window};
};

TEST_F(Presenter, TheGraphicsLibraryNamesTheWindow) {
    graphics.set_window_title("Varkonix - match 3 - seed 9");
    EXPECT_EQ(window.shown_title(), "Varkonix - match 3 - seed 9");
}

TEST_F(Presenter, WindowKeysReachTheQueueAndClosingTypesQ) {
    type("n1");
    press(SDLK_ESCAPE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window.idle(IdleTime{});
    EXPECT_EQ(keys(), "n1\x1bQ");
}

TEST_F(Presenter, ClosingInAWaitLongEnoughToBeSeenEndsTheRunAndOtherwiseTypesQ) {
    const auto close_window = [] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    };
    // The effect waits and the pace wait of a tick: the tick reads the Q.
    for (const IdleTime wait : {IdleTime{4, 4}, IdleTime{3, 1}, IdleTime{0, 8}}) {
        close_window();
        window.idle(wait);
        EXPECT_EQ(keys(), "Q") << wait.wait_ms;
    }
    close_window();
    time.now += 100;
    graphics.putpixel(1, 1, 15);  // drawing takes the events when it shows the screen
    EXPECT_EQ(keys(), "Q");
    close_window();
    EXPECT_THROW(window.idle({7000, 6000}), WindowClosed);  // the title
    EXPECT_EQ(keys(), "");
}

TEST_F(Presenter, ShowsAtMostOnceAFrameWhileDrawingAndAtOnceInALongWait) {
    const long opening = window.presents();
    // Drawing every 0.1 ms for 100 ms.
    for (int step = 0; step < 1000; ++step) {
        graphics.putpixel(step % 640, 0, 15);
        time.now += 0.1;
    }
    const long drawing = window.presents() - opening;
    EXPECT_LE(drawing, 100 / 16 + 1);
    EXPECT_GE(drawing, 100 / 16);
    graphics.putpixel(2, 2, 15);  // too soon after the last showing
    window.idle({4, 4});
    EXPECT_EQ(window.presents() - opening, drawing) << "a short wait waits for the frame";
    window.idle({7000, 7000});
    EXPECT_EQ(window.presents() - opening, drawing + 1) << "a long wait shows at once";
    window.idle({7000, 6990});
    EXPECT_EQ(window.presents() - opening, drawing + 1) << "nothing new to show";
}

TEST_F(Presenter, ArrowKeysHaveTheTerminalsNamedValues) {
    for (SDL_Keycode arrow : {SDLK_UP, SDLK_DOWN, SDLK_RIGHT, SDLK_LEFT})
        press(arrow);
    window.idle(IdleTime{});
    std::vector<Key> got;
    while (queue.keypressed())
        got.push_back(queue.readkey());
    EXPECT_EQ(got, (std::vector<Key>{key_up, key_down, key_right, key_left}));
}

TEST_F(Presenter, KeysCanComeOnlyWhileTheWindowIsOpen) {
    EXPECT_FALSE(queue.ended());  // opened by initgraph
    window.close();
    EXPECT_TRUE(queue.ended());
    ASSERT_TRUE(window.open(graphics.screen(), graphics.palette()));
    EXPECT_FALSE(queue.ended());
}

TEST_F(Presenter, PSavesTheNextNumberedScreenshotAndIsNotPassedOn) {
    fake::TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    dir.write("varkonix-001.png", "taken");
    graphics.setcolor(14);
    graphics.line(0, 0, 639, 479);
    type("p");
    type("P");
    window.idle(IdleTime{});
    std::filesystem::current_path(before);
    EXPECT_EQ(keys(), "");
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/varkonix-002.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/varkonix-003.png"));
    EXPECT_GT(std::filesystem::file_size(dir.path() + "/varkonix-002.png"), 100u);
}

// Paints the whole copy in colour 12.
struct FillOverlay : ScreenOverlay {
    void draw_over(Framebuffer& copy) const override {
        std::fill(copy.pixels.begin(), copy.pixels.end(), std::uint8_t{12});
    }
};

// L shows the overlay in the window and hides it again; the screen, and the screenshot P
// saves, stay the game's; without an overlay L is an ordinary key.
TEST_F(Presenter, LShowsTheOverlayOverACopyOfTheScreen) {
    type("l");
    window.idle({7000, 7000});
    EXPECT_EQ(keys(), "l");
    FillOverlay overlay;
    window.set_overlay(&overlay);
    const std::vector<std::uint32_t> plain = window.shown_pixels();
    type("L");
    window.idle({7000, 7000});
    EXPECT_EQ(keys(), "");
    EXPECT_TRUE(window.overlay_shown());
    EXPECT_NE(window.shown_pixels(), plain);
    EXPECT_EQ(window.shown_pixels().front(), window.shown_pixels().back());
    EXPECT_TRUE(std::all_of(graphics.screen().pixels.begin(), graphics.screen().pixels.end(),
                            [](std::uint8_t p) { return p == 0; }));
    type("l");
    window.idle({7000, 7000});
    EXPECT_FALSE(window.overlay_shown());
    EXPECT_EQ(window.shown_pixels(), plain);
}

// SDL's offscreen driver cannot sleep until an event comes: a wait for a key is one sleep, and
// a key typed in the window ends the next one before it begins.
TEST_F(Presenter, AWaitForAKeyIsOneSleepAndAKeyTypedEndsItAtOnce) {
    const double start = time.now;
    const int sleeps = time.sleeps;
    EXPECT_TRUE(window.wait_for_input(40));
    EXPECT_EQ(time.now - start, 40.0);
    EXPECT_EQ(time.sleeps - sleeps, 1);
    type("x");
    EXPECT_TRUE(window.wait_for_input(40));
    EXPECT_EQ(time.now - start, 40.0);
    EXPECT_EQ(keys(), "x");
    graphics.putpixel(3, 3, 15);  // shown at once: a frame has passed
    graphics.putpixel(4, 4, 15);  // too soon after: it waits for the next frame
    time.now += 20;
    const long presents = window.presents();
    EXPECT_TRUE(window.wait_for_input(40));
    EXPECT_EQ(window.presents(), presents + 1) << "what was drawn is shown before the wait";
    graphics.restorecrtmode();
    EXPECT_FALSE(window.wait_for_input(40)) << "no window: the clock waits";
}

TEST_F(Presenter, RestoringTextModeClosesTheWindow) {
    graphics.restorecrtmode();
    type("x");
    window.idle(IdleTime{});  // no window: no events are taken
    EXPECT_EQ(keys(), "");
    graphics.initgraph(9, 1);  // and a new mode opens it again
    EXPECT_EQ(graphics.graphresult(), graph_error::ok);
}

}  // namespace
}  // namespace vx

#include "image/gif_recorder.h"

#include <gtest/gtest.h>

#include "fakes/gif_frames.h"
#include "fakes/temp_dir.h"
#include "graphics/software_graphics.h"

namespace vx {
namespace {

// A window that counts how often it was opened; `available` false acts as no display.
struct CountingWindow : HeadlessDisplay {
    bool open(const Framebuffer& s, const Palette& p) override {
        ++opened;
        return HeadlessDisplay::open(s, p);
    }
    int opened = 0;
};

// The library drawing through a recorder on a CGA screen (320 x 200, 4 colours).
struct Recording {
    fake::TempDir dir;
    std::string path = dir.path() + "/battle.gif";
    CountingWindow window;
    GifRecorder recorder;
    SoftwareGraphics graphics{recorder};

    explicit Recording(int every) : recorder(window, path, every) {}

    void start() {
        ASSERT_TRUE(recorder.open_file());
        graphics.register_driver(GraphicsDriverFile::cga);
        graphics.initgraph(1, 0);
        ASSERT_EQ(graphics.graphresult(), graph_error::ok);
    }
};

// Step s adds a dot to the top row and moves a robot's pixel one to the right: the new pixel
// drawn before and the old one erased after a ring that step 4 shows and erases at once, as an
// explosion does. `ring` gets the screen with the ring.
void draw_step(SoftwareGraphics& g, GifRecorder& recorder, int s, Framebuffer* ring = nullptr) {
    g.putpixel(s, 0, 1);
    g.putpixel(200 + s, 150, 3);
    if (s == 4) {
        g.setcolor(2);
        g.circle(100, 100, 20);
        if (ring != nullptr) *ring = g.screen();
        recorder.transient_shown();
        g.setcolor(0);
        g.circle(100, 100, 20);
    }
    g.putpixel(200 + s - 1, 150, 0);
}

TEST(GifRecorder, APictureEveryNStepsWithTheTransientsOfItsSteps) {
    constexpr int steps = 7;
    for (int every : {1, 2, 3}) {
        Recording r(every);
        r.start();
        r.recorder.begin();
        std::vector<Framebuffer> after;  // the screen after each step
        Framebuffer ring;
        for (int s = 1; s <= steps; ++s) {
            draw_step(r.graphics, r.recorder, s, &ring);
            r.recorder.step_done();
            after.push_back(r.graphics.screen());
        }
        r.recorder.end("");
        ASSERT_TRUE(r.recorder.written()) << r.recorder.error();

        const fake::GifFrames read = fake::read_gif(r.path);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.width, 320);
        EXPECT_EQ(read.height, 200);
        EXPECT_EQ(read.palette, mode_palette(4));
        const std::size_t pictures = (steps + every - 1) / every;
        ASSERT_EQ(read.pictures.size(), pictures) << every;
        for (std::size_t k = 0; k < pictures; ++k) {
            const int last_step = std::min(steps, static_cast<int>(k + 1) * every);
            const bool has_ring = last_step - every < 4 && 4 <= last_step;
            Framebuffer want = after[static_cast<std::size_t>(last_step - 1)];
            // The ring, but not the robot's old place.
            for (int y = 60; has_ring && y < 140; ++y) {
                for (int x = 60; x < 140; ++x)
                    want.set(x, y, ring.at(x, y));
            }
            EXPECT_EQ(read.pictures[k].pixels, want.pixels)
                << "every " << every << ", picture " << k;
            EXPECT_EQ(read.images[k].delay,
                      k + 1 == pictures ? 200 : every * GifRecorder::step_hundredths);
        }
    }
}

TEST(GifRecorder, TheLastPictureShowsTheCaptionOverTheScreen) {
    Recording r(2);
    r.start();
    r.recorder.begin();
    draw_step(r.graphics, r.recorder, 1);
    r.recorder.step_done();
    r.recorder.end("The winner is SITTER #1 (99%).");
    const fake::GifFrames read = fake::read_gif(r.path);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.pictures.size(), 1u);
    // Text in the brightest colour across the middle; the top row as the screen has it.
    int lit = 0;
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(read.pictures[0].at(x, 0), r.graphics.screen().at(x, 0));
        for (int y = 90; y < 110; ++y)
            lit += read.pictures[0].at(x, y) == 3;
    }
    EXPECT_GT(lit, 100);
}

TEST(GifRecorder, OnlyTheFirstStretchIsRecorded) {
    Recording r(1);
    r.start();
    for (int stretch = 1; stretch <= 2; ++stretch) {
        r.recorder.begin();
        for (int s = 0; s < stretch * 3; ++s) {
            draw_step(r.graphics, r.recorder, s);
            r.recorder.step_done();
        }
        r.recorder.end("");
    }
    const fake::GifFrames read = fake::read_gif(r.path);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.pictures.size(), 3u);
}

TEST(GifRecorder, ShowsTheScreenInTheWindowWhenThereIsOneAndRecordsEitherWay) {
    struct Case {
        bool window_available;
        bool record_only;
        int opened;
    };
    for (const Case& c : {Case{true, false, 1}, Case{false, false, 1}, Case{true, true, 0}}) {
        Recording r(1);
        r.window.available = c.window_available;
        if (c.record_only) r.recorder.record_only();
        r.start();
        EXPECT_EQ(r.window.opened, c.opened);
        r.graphics.set_window_title("Varkonix - match 1");
        EXPECT_EQ(r.window.title, "Varkonix - match 1");
        r.recorder.begin();
        draw_step(r.graphics, r.recorder, 1);
        r.recorder.step_done();
        r.recorder.end("");
        EXPECT_TRUE(r.recorder.written());
        EXPECT_EQ(fake::read_gif(r.path).pictures.size(), 1u);
    }
}

}  // namespace
}  // namespace vx

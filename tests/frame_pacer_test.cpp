#include "window/frame_pacer.h"

#include <gtest/gtest.h>

#include "fakes/fakes.h"

namespace vx {
namespace {

// The system clock's waits on fake time, with a window whose every showing costs `cost_ms`.
struct PacedWindow {
    explicit PacedWindow(double cost) : cost_ms(cost) {
        clock.set_idle_hook([this](const IdleTime& wait) {
            if (pacer.in_wait(time.now, wait)) show();
        });
    }
    void show() {
        const double start = time.now;
        time.now += cost_ms;
        pacer.shown(start, time.now);
        ++shows;
    }
    void draw() {
        if (pacer.after_drawing(time.now)) show();
    }
    // Waits and returns how long the wait lasted.
    double wait(int ms) {
        const double start = time.now;
        const int before = shows;
        clock.delay(ms);
        shown_in_waits += shows - before;
        return time.now - start;
    }

    double cost_ms;
    fake::FakeStopwatch time;
    SystemClock clock{time};
    FramePacer pacer;
    int shows = 0;
    int shown_in_waits = 0;
};

TEST(FramePacer, EveryWaitKeepsItsLengthAndShowingStaysBelowOnceAFrame) {
    struct Case {
        double cost_ms;
        bool short_waits_show;
    };
    // Showing in software takes about 5 ms, more than an effect's wait; on a graphics card far
    // less, so the effects of a tick are seen.
    for (const Case c : {Case{0.2, true}, Case{5.0, false}, Case{12.0, false}}) {
        PacedWindow w(c.cost_ms);
        // Ticks that fire a laser (3 ms) and set off a burst (4 ms), drawing between; a frame
        // falls due now while drawing, now just before a wait, now in one.
        for (int tick = 0; w.time.now < 2000; ++tick) {
            const double rest = 0.5 + (tick % 7) * 0.9;
            w.draw();
            w.time.now += rest;
            ASSERT_NEAR(w.wait(3), 3.0, 1.0) << c.cost_ms;
            w.draw();
            w.time.now += rest;
            ASSERT_NEAR(w.wait(4), 4.0, 1.0) << c.cost_ms;
        }
        EXPECT_LE(w.shows, 2000 / FramePacer::frame_ms + 2) << c.cost_ms;
        EXPECT_GE(w.shows, 2000 / (FramePacer::frame_ms + 8 + c.cost_ms)) << c.cost_ms;
        EXPECT_EQ(w.shown_in_waits > 0, c.short_waits_show) << c.cost_ms;
        // The title: drawn just after a showing, and shown at the start of its wait.
        w.pacer.after_drawing(w.time.now);
        const int before = w.shows;
        w.clock.set_idle_hook([&w, before](const IdleTime& wait) {
            if (w.pacer.in_wait(w.time.now, wait)) w.show();
            if (w.shows > before) return;
            EXPECT_EQ(wait.left_ms, wait.wait_ms) << "not shown at once";
        });
        EXPECT_NEAR(w.wait(7000), 7000.0, 1.0);
        EXPECT_EQ(w.shows, before + 1) << c.cost_ms;
    }
}

}  // namespace
}  // namespace vx

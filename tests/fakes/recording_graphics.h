#pragma once

#include <string>
#include <vector>

#include "fakes/fakes.h"

namespace vx::fake {

// One log shared by the recording services, so that a test sees drawing, tones and waits in
// the order they happened: "color 12", "circle 240 240 21", "line 1 2 3 4", "pixel 5 6 15",
// "viewport 0 0 639 479", "bar 1 2 3 4", "fill 0", "sound 40", "nosound", "delay 4".
using EventLog = std::vector<std::string>;

// Records the drawing operations; everything else behaves as a library without an adapter.
class RecordingGraphics : public UnavailableGraphics {
  public:
    explicit RecordingGraphics(EventLog& log) : log_(log) {}
    void setviewport(int x1, int y1, int x2, int y2, bool clip) override;
    void cleardevice() override;
    void setcolor(int color) override;
    void setfillstyle_solid(int color) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void bar(int x1, int y1, int x2, int y2) override;
    void circle(int x, int y, int radius) override;
    void putpixel(int x, int y, int color) override;

  private:
    EventLog& log_;
};

class RecordingSpeaker : public Speaker {
  public:
    explicit RecordingSpeaker(EventLog& log) : log_(log) {}
    void sound(int hertz) override;
    void nosound() override;

  private:
    EventLog& log_;
};

class RecordingClock : public FakeClock {
  public:
    explicit RecordingClock(EventLog& log) : log_(log) {}
    void delay(int milliseconds) override;

  private:
    EventLog& log_;
};

// A Game on recording services with graphics and sound on, on a 640 x 480 16-colour screen.
struct RecordingWorld {
    RecordingWorld();

    EventLog log;
    FakeConsole console;
    FakeKeyboard keyboard;
    RecordingClock clock{log};
    ScriptedRandom random;
    RecordingSpeaker speaker{log};
    RecordingGraphics graphics{log};
    Game game{Services{console, keyboard, clock, random, speaker, graphics}};
};

}  // namespace vx::fake

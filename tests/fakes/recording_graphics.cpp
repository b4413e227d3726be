#include "fakes/recording_graphics.h"

namespace vx::fake {

namespace {

std::string event(const char* name, std::initializer_list<int> values) {
    std::string text = name;
    for (int v : values)
        text.append(" ").append(std::to_string(v));
    return text;
}

}  // namespace

void RecordingGraphics::setviewport(int x1, int y1, int x2, int y2, bool) {
    log_.push_back(event("viewport", {x1, y1, x2, y2}));
}
void RecordingGraphics::cleardevice() {
    log_.push_back("clear");
}
void RecordingGraphics::setcolor(int color) {
    log_.push_back(event("color", {color}));
}
void RecordingGraphics::setfillstyle_solid(int color) {
    log_.push_back(event("fill", {color}));
}
void RecordingGraphics::line(int x1, int y1, int x2, int y2) {
    log_.push_back(event("line", {x1, y1, x2, y2}));
}
void RecordingGraphics::rectangle(int x1, int y1, int x2, int y2) {
    log_.push_back(event("rectangle", {x1, y1, x2, y2}));
}
void RecordingGraphics::bar(int x1, int y1, int x2, int y2) {
    log_.push_back(event("bar", {x1, y1, x2, y2}));
}
void RecordingGraphics::circle(int x, int y, int radius) {
    log_.push_back(event("circle", {x, y, radius}));
}
void RecordingGraphics::putpixel(int x, int y, int color) {
    log_.push_back(event("pixel", {x, y, color}));
}

void RecordingSpeaker::sound(int hertz) {
    log_.push_back(event("sound", {hertz}));
}
void RecordingSpeaker::nosound() {
    log_.push_back("nosound");
}

void RecordingClock::delay(int milliseconds) {
    log_.push_back(event("delay", {milliseconds}));
    FakeClock::delay(milliseconds);
}

RecordingWorld::RecordingWorld() {
    game.settings.graphics_on = true;
    game.settings.sound_on = true;
    game.max_x = 639;
    game.max_y = 479;
    game.max_color = 15;
}

}  // namespace vx::fake

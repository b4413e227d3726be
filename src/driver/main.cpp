#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "platform/unavailable_graphics.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    vx::TerminalGuard terminal(STDIN_FILENO, STDOUT_FILENO);
    vx::StreamConsole console(stdout, isatty(STDOUT_FILENO) == 1);
    vx::StreamKeyboard keyboard(STDIN_FILENO);
    vx::SystemClock clock;
    vx::SeededRandom random(vx::SeededRandom::clock_seed());
    vx::SilentSpeaker speaker;
    vx::UnavailableGraphics graphics;
    vx::Game game({console, keyboard, clock, random, speaker, graphics});
    return vx::run_program(game, args, std::cerr);
}

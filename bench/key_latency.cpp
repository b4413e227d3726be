// Key to screen in the terminal: the game runs on a pseudo-terminal, paused by --pause-at at tick
// N of a match of two robots that never end it, and the benchmark types `,` and `.` by turns (a
// tick back, a tick forward), each at a random moment, and times each from the key to the note
// below the status rows that names the tick the key led to.
// Usage: build/varkonix_key_latency [PROGRAM] [KEYS] [TICK]...   (defaults: build/varkonix, 60,
// ticks 10000 and 1000000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fakes/pty_run.h"
#include "fakes/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

// Milliseconds from each key to its note, for `keys` keys at tick `tick`; empty when the run did
// not pause there.
std::vector<double> latencies(const std::string& program, const std::string& folder, long tick,
                              int keys) {
    vx::fake::PtyRun run({program,
                          {"--seed", "1", "--max-ticks", std::to_string(tick + 10), "--pause-at",
                           std::to_string(tick), "turning.cfg"},
                          folder});
    const std::string paused = " - full speed - paused";
    if (!run.read_until("tick " + std::to_string(tick) + paused, 1, 600)) return {};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> before_key_ms(0, 50);
    std::vector<double> times;
    for (int k = 0; k < keys; ++k) {
        run.read_for(before_key_ms(random));
        const bool back = k % 2 == 0;
        const std::string note = "tick " + std::to_string(back ? tick - 1 : tick) + paused;
        const int seen = run.count(note);
        const auto typed = Clock::now();
        run.type(back ? "," : ".");
        if (!run.read_until(note, seen + 1, 20)) return {};
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - typed).count());
    }
    run.type("q");
    run.finish();
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : "build/varkonix";
    const int keys = argc > 2 ? std::stoi(argv[2]) : 60;
    std::vector<long> ticks;
    for (int i = 3; i < argc; ++i)
        ticks.push_back(std::stol(argv[i]));
    if (ticks.empty()) ticks = {10000, 1000000};
    vx::fake::TempDir dir;
    // Two robots that turn on every tick and never fire: the match goes on for ever.
    dir.write("Turning.VX", ":1\nTURN 7\nGOTO 1\n");
    dir.write("turning.cfg", "-GN\n-TN\n-Q\n-S1000\nTurning\nTurning\n");
    const std::string path = std::filesystem::absolute(program).string();
    for (const long tick : ticks) {
        const std::vector<double> times = latencies(path, dir.path(), tick, keys);
        if (times.empty()) {
            std::printf("tick %ld: the run did not pause there or a key went unanswered\n", tick);
            return 1;
        }
        std::printf("tick %ld, %d keys: median %.1f ms, 95th percentile %.1f ms, slowest %.1f ms\n",
                    tick, keys, percentile(times, 0.5), percentile(times, 0.95),
                    *std::max_element(times.begin(), times.end()));
    }
    return 0;
}

// Two six-robot battles played from a fixed random sequence, the whole rule state hashed after
// every tick and compared with stored values. Any change to what the rules compute shows here.
//
// Renewing the stored values: only in the commit that means to change what a match computes,
// and that commit says why. Run this test, and copy the table printed in its failure message
// over the battle's `checkpoints` below.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/match_loop.h"
#include "driver/results.h"
#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "lang/loader.h"
#include "lang/reset.h"

namespace vx {
namespace {

// A 64-bit linear congruential generator, defined here so that the program's own generator may
// change without moving these battles.
class GoldenRandom : public Random {
  public:
    int next(int n) override {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return n > 0 ? static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n)) : 0;
    }

  private:
    std::uint64_t state_ = 20240601;
};

// FNV-1a, 64 bits, over every value the rules compute.
class StateHash {
  public:
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xff;
            h_ *= 1099511628211ULL;
        }
    }
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
    void add(std::int16_t v) { add(static_cast<std::uint64_t>(static_cast<std::uint16_t>(v))); }
    void add(std::uint8_t v) { add(static_cast<std::uint64_t>(v)); }
    void add(bool v) { add(static_cast<std::uint64_t>(v)); }

    void add(const Robot& r) {
        for (double v : {r.x, r.y, r.scan_arc, r.missile_range, r.shift, r.scan_distance})
            add(v);
        for (std::int16_t v : {r.heading, r.target_heading, r.heat, r.speed, r.target_speed,
                               r.armor, r.hit_armor, r.program_counter, r.return_depth, r.wins}) {
            add(v);
        }
        add(r.delay_ticks);
        add(r.reload_ticks);
        add(r.overburn);
        add(r.keep_shift);
        for (std::int16_t v : r.variables)
            add(v);
        for (std::int16_t v : r.return_stack)
            add(v);
        for (const Missile& m : r.missiles) {
            for (double v : {m.active, m.travelled, m.range, m.dx, m.dy, m.x, m.y})
                add(v);
        }
    }

    void add(const Game& g) {
        for (int r = 1; r <= g.robot_count; ++r)
            add(g.robot(r));
        add(g.alive_count);
    }

    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 14695981039346656037ULL;
};

// Where a robot's file lies: the sample robots, or the benchmark's busy ones.
enum Folder { sample, busy };

struct Entrant {
    Folder folder;
    const char* name;
};

std::filesystem::path folder_path(Folder folder) {
    const std::filesystem::path examples = VARKONIX_EXAMPLES;
    return folder == sample ? examples : examples / ".." / "bench" / "robots";
}

constexpr int ticks = 8000;
constexpr int checkpoint_every = 250;

struct Battle {
    const char* name;
    std::vector<Entrant> entrants;
    std::uint16_t lines_per_tick;
    std::int16_t max_missiles;
    // The running hash after ticks 250, 500, ..., 8000.
    std::vector<std::uint64_t> checkpoints;
};

// The match loop's ticks with graphics off and no pacing; a new match begins when one ends,
// with its report, which credits the winner.
std::vector<std::uint64_t> play(const Battle& battle) {
    fake::FakeConsole console;
    fake::FakeKeyboard keyboard;
    fake::FakeClock clock;
    GoldenRandom random;
    fake::FakeSpeaker speaker;
    UnavailableGraphics graphics;
    Game g{Services{console, keyboard, clock, random, speaker, graphics}};
    g.settings.graphics_on = false;
    g.settings.title_on = false;
    g.settings.sound_on = false;
    g.settings.match_count = 1000;
    g.settings.lines_per_tick = battle.lines_per_tick;
    g.settings.max_missiles = battle.max_missiles;
    for (const Entrant& e : battle.entrants) {
        const fake::InDirectory there(folder_path(e.folder));
        g.robot(++g.robot_count).name = e.name;
        load_robot(g, g.robot_count);
    }
    g.status_counter = static_cast<std::uint16_t>(g.settings.status_interval - 1);

    auto start_match = [&] {
        ++g.match_number;
        for (int r = 1; r <= g.robot_count; ++r)
            reset_robot(g, r);
    };
    StateHash hash;
    std::vector<std::uint64_t> checkpoints;
    start_match();
    for (int tick = 1; tick <= ticks; ++tick) {
        play_tick(g);
        hash.add(g);
        if (tick % checkpoint_every == 0) checkpoints.push_back(hash.value());
        if (g.alive_count <= 1) {
            report_match_end(g);
            start_match();
        }
    }
    return checkpoints;
}

std::string table(const std::vector<std::uint64_t>& values) {
    std::string text = "{\n";
    char piece[32];
    for (std::uint64_t v : values) {
        std::snprintf(piece, sizeof piece, "    0x%016llxULL,\n",
                      static_cast<unsigned long long>(v));
        text += piece;
    }
    return text + "}";
}

class GoldenBattle : public testing::TestWithParam<Battle> {};

TEST_P(GoldenBattle, StateAfterEveryTickIsUnchanged) {
    const Battle& battle = GetParam();
    const std::vector<std::uint64_t> actual = play(battle);
    ASSERT_EQ(actual.size(), static_cast<std::size_t>(ticks / checkpoint_every));
    std::size_t first = 0;
    while (first < actual.size() && first < battle.checkpoints.size() &&
           actual[first] == battle.checkpoints[first]) {
        ++first;
    }
    if (first == actual.size() && actual.size() == battle.checkpoints.size()) return;
    ADD_FAILURE() << battle.name << ": the state first differs in ticks "
                  << first * checkpoint_every + 1 << ".." << (first + 1) * checkpoint_every
                  << ". If the change of results is meant, the new checkpoints are:\n"
                  << table(actual);
}

void PrintTo(const Battle& b, std::ostream* os) {
    *os << b.name;
}

// The sample robots with the default settings.
const Battle samples{
    "samples",
    {{sample, "Sniper"},
     {sample, "Rammer"},
     {sample, "Duellist"},
     {sample, "Crawler"},
     {sample, "Dodger"},
     {sample, "Hunter"}},
    2,
    4,
    {
        0xa27f8acd923a94d1ULL, 0xf5ddca647db3db5eULL, 0x0125d373a2bf4644ULL, 0x86aa8ce57888d20cULL,
        0x85117acf27ae9692ULL, 0xd800ccb97bcdf54cULL, 0x9766b62f6c754069ULL, 0x6357820875184119ULL,
        0x47aa55399cbe6eceULL, 0x4b2263c5a7ff6b7eULL, 0x420200a6a47980aaULL, 0xc68bde4fb580b43fULL,
        0x0fe862f44083f402ULL, 0xa7d8ebc5df443606ULL, 0xb9a482db55188f97ULL, 0xfc7dd3bd2b4ed404ULL,
        0x1debba0d2d3c2256ULL, 0x7552a3536e0e64f4ULL, 0x75a53be85a490718ULL, 0x9619d150a60d041bULL,
        0x8b225263bb9727c8ULL, 0x7d79cc3acbe0743bULL, 0xa4c64ef9d574d325ULL, 0x8ba6f362f200b09cULL,
        0x65d45dd37f0c2402ULL, 0xc7595822bf0266acULL, 0x4fcecd588a024679ULL, 0xc6fd91c828faa471ULL,
        0xdb8c2f6c818fd5dfULL, 0x72d5b6e994b651abULL, 0x1a9f782679e1adfcULL, 0x3b917f56670eefa9ULL,
    }};

// The busy robots fire and scan at every chance; more lines and every slot keep them at it.
const Battle busy_mix{
    "busy_mix",
    {{busy, "Gunner"},
     {sample, "Hunter"},
     {busy, "Lancer"},
     {sample, "Dodger"},
     {busy, "Gunner"},
     {busy, "Lancer"}},
    5,
    10,
    {
        0x8387544f318d8d74ULL, 0xb04300f05bb6b390ULL, 0x59a82ee24e68894aULL, 0x1667b4db3dd4c628ULL,
        0x5067c957ab096fa8ULL, 0x30f614d53b16b90aULL, 0x6f1528e05a8ebf58ULL, 0x1dbc5c931195437eULL,
        0x68624926181444cbULL, 0x9e371b84bb22aa5eULL, 0x3c0542273b2384c1ULL, 0x5bc4c49d7ed059efULL,
        0x753bda26234d1962ULL, 0xef3eb76557d315f9ULL, 0x9bd063228ca347bbULL, 0x5ebe158a73436389ULL,
        0x6de3e78ba7fed70fULL, 0x55dd62baa645faf5ULL, 0x53385a9de6edac68ULL, 0x95e7de5522aaa94eULL,
        0xf4f667d6b3866f62ULL, 0x8936e3ef07862312ULL, 0x99d0edc86d21a0a5ULL, 0x78f6fd926300f9fbULL,
        0x3dff3eaa05fddc51ULL, 0x885a1c340d897af0ULL, 0x705fecce3c5b1aa0ULL, 0x225cb6b620c2208cULL,
        0xfbbe171ceaee2f2cULL, 0xb5256d5544873e82ULL, 0x626f17d3c2e18270ULL, 0xfa678605f2a1eee5ULL,
    }};

INSTANTIATE_TEST_SUITE_P(Battles, GoldenBattle, testing::Values(samples, busy_mix),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx

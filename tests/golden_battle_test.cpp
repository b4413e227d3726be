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
        0x5a64b4b9788b452fULL, 0x82e3eecb222967ceULL, 0x3a8016f75f93635aULL, 0x18f904d00c33b36bULL,
        0xbfbe4f67f8fbe466ULL, 0x9ff87a51bf306422ULL, 0xb369e07e9b4b9ad3ULL, 0x0f9a763b76105ec8ULL,
        0xcd71b666b06178a2ULL, 0xbc4ba2b8ec5bfb78ULL, 0x630587d5193d2d03ULL, 0x05c2ae6560a867bcULL,
        0xc441b9e0ff06b247ULL, 0x762f8c5ee0506eb8ULL, 0xacc4b4ff6ee18842ULL, 0x21ab60d9b36f757bULL,
        0x5ae8b306415f4f35ULL, 0xd6d4790541b406e7ULL, 0xfb07d5603771f8ceULL, 0xd325b4e7d4ffabfeULL,
        0x782f5135876a8d14ULL, 0xadc9f70a83bbd754ULL, 0xcc7e79967b8cb257ULL, 0xe55572334a13d812ULL,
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
        0xe4ed2aa31b7be1c4ULL, 0x9a25a6daa4706fd1ULL, 0x03b953ced5bc7ac3ULL, 0x985d3129b42f6a05ULL,
        0x8becca2a5cae667bULL, 0xede9297870d067b3ULL, 0xcfc55983fe5da1d5ULL, 0x823b9c6d734f6c5cULL,
        0x47132f798aeb3949ULL, 0x283a49e3898324a0ULL, 0x7707491f5aa8c876ULL, 0xb8415a7de0eeae41ULL,
        0xbb7e0254a7506c4cULL, 0x529b51e7dd9067efULL, 0xbe0cd89663089531ULL, 0xd9aad6afdd3deaabULL,
        0xc26cbb19f083c90dULL, 0x0343db8ac5543effULL, 0x96c2864b5a43193eULL, 0x7e9839687692aa90ULL,
        0x3ee7e6f12a147584ULL, 0x7672666c89e7b018ULL, 0xa0fd8235b3fbc8c3ULL, 0x51fa633266410055ULL,
        0xd4cf8a342bcce203ULL, 0x880ba8199a451540ULL, 0x8359e3e20f1ab210ULL, 0x0187972efc251efcULL,
        0xab140cc8e03e4a43ULL, 0x55d93d23c1180055ULL, 0x93640650aae33611ULL, 0x7efe621912ff8e95ULL,
    }};

INSTANTIATE_TEST_SUITE_P(Battles, GoldenBattle, testing::Values(samples, busy_mix),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx

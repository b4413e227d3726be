#include "driver/results.h"

#include <gtest/gtest.h>

#include "fakes/fakes.h"

namespace vx {
namespace {

const std::string banner = "\n\n\nVarkonix v2.00\n\n";

// The colours in which a line was written, in order.
std::vector<int> colors_of(const fake::FakeConsole& console, const std::string& line) {
    std::vector<int> colors;
    for (const auto& piece : console.pieces) {
        for (std::size_t at = piece.text.find(line); at != std::string::npos;
             at = piece.text.find(line, at + 1)) {
            colors.push_back(piece.color);
        }
    }
    return colors;
}

void add_robots(Game& g, std::initializer_list<const char*> names) {
    for (const char* name : names)
        g.robot(++g.robot_count).name = name;
}

// Ends one match with the given armors; alive_count as the match loop counted it.
void end_match(Game& g, std::initializer_list<int> armors) {
    int r = 0;
    std::int16_t alive = 0;
    for (int a : armors) {
        g.robot(++r).armor = static_cast<std::int16_t>(a);
        if (a > 0) ++alive;
    }
    g.alive_count = alive;
    report_match_end(g);
}

struct Battle {
    fake::World w;
    Game& g = w.game;
    explicit Battle(int matches) {
        g.settings.graphics_on = false;
        g.settings.match_count = static_cast<std::uint16_t>(matches);
    }
};

TEST(Results, NamesFromTheConfigurationAreWrittenAsFileText) {
    Battle b(2);
    b.w.console.terminal = true;
    add_robots(b.g, {"Esc\x1b[2J", "Bob"});
    end_match(b.g, {37, 0});
    report_final(b.g);
    const std::string text = b.w.console.text();
    EXPECT_NE(text.find("The winner is ESC^[[2J #1 (37%)."), std::string::npos) << text;
    EXPECT_NE(text.find("1-Esc^[[2J made 1 wins."), std::string::npos) << text;
    EXPECT_NE(text.find("The winner is ESC^[[2J #1 (1 wins)."), std::string::npos) << text;
}

TEST(Results, SingleMatchNamesTheSurvivorOnlyInTheFinalReport) {
    Battle run(1);
    add_robots(run.g, {"Ann", "Bob", "Cy"});
    end_match(run.g, {0, 37, 0});
    EXPECT_EQ(run.w.console.text(), "\n\n\n\n");
    report_final(run.g);
    EXPECT_EQ(run.w.console.text(), "\n\n\n\n\n\nThe winner is BOB #2 (37%).\n" + banner);
    EXPECT_EQ(colors_of(run.w.console, "The winner is BOB #2 (37%)."), (std::vector<int>{3}));
    EXPECT_EQ(run.g.robot(2).wins, 0);  // a single match credits nobody
    EXPECT_EQ(run.w.console.color(), 7);
}

TEST(Results, SingleMatchStoppedWithRobotsStandingNamesNobody) {
    Battle run(1);
    add_robots(run.g, {"Ann", "Bob", "Cy"});
    end_match(run.g, {5, 6, 7});
    report_final(run.g);
    EXPECT_EQ(run.w.console.text(), "\n\n\n\n\n\n" + banner);
}

TEST(Results, SeveralMatchesCreditWinsAndNameTheOverallWinner) {
    Battle run(3);
    add_robots(run.g, {"Ann", "bob"});
    end_match(run.g, {20, 0});
    end_match(run.g, {0, 55});
    end_match(run.g, {9, 0});
    report_final(run.g);
    const std::string won1 = "\n\n\n\n\n\nThe winner is ANN #1 (20%).\n";
    const std::string won2 = "\n\n\n\n\n\nThe winner is BOB #2 (55%).\n";
    const std::string won3 = "\n\n\n\n\n\nThe winner is ANN #1 (9%).\n";
    EXPECT_EQ(run.w.console.text(), won1 + won2 + won3 +
                                        "The winner is ANN #1 (9%).\n"
                                        "\n\n\n"
                                        "1-Ann made 2 wins.\n"
                                        "2-bob made 1 wins.\n"
                                        "\n\n\nThe winner is ANN #1 (2 wins).\n" +
                                        banner);
    EXPECT_EQ(colors_of(run.w.console, "The winner is BOB #2 (55%)."), (std::vector<int>{3}));
    EXPECT_EQ(colors_of(run.w.console, "1-Ann made 2 wins."), (std::vector<int>{2}));
    EXPECT_EQ(colors_of(run.w.console, "2-bob made 1 wins."), (std::vector<int>{3}));
    EXPECT_EQ(colors_of(run.w.console, "The winner is ANN #1 (9%)."), (std::vector<int>{2, 2}));
    EXPECT_EQ(colors_of(run.w.console, "The winner is ANN #1 (2 wins)."), (std::vector<int>{2}));
}

TEST(Results, KeyEndedAndMutualDestructionCreditNobody) {
    Battle run(2);
    add_robots(run.g, {"Ann", "Bob", "Cy"});
    end_match(run.g, {10, 0, 10});  // stopped by a key: no line at all
    end_match(run.g, {0, 0, 0});
    report_final(run.g);
    const std::string text = run.w.console.text();
    EXPECT_EQ(text,
              "\n\n\n\n\n\n"
              "\n\n\n\n\n\nNobody wins!\n"
              "Nobody wins!\n"
              "\n\n\n"
              "1-Ann made 0 wins.\n2-Bob made 0 wins.\n3-Cy made 0 wins.\n"
              "\nNobody wins!\n" +
                  banner);
    // The overall "Nobody wins!" is yellow; a match's is light grey.
    EXPECT_EQ(colors_of(run.w.console, "Nobody wins!"), (std::vector<int>{7, 7, 14}));
}

TEST(Results, EqualWinsGoToTheLowerNumber) {
    Battle run(4);
    add_robots(run.g, {"Ann", "Bob", "Cy"});
    end_match(run.g, {0, 1, 0});
    end_match(run.g, {0, 0, 1});
    end_match(run.g, {0, 0, 1});
    end_match(run.g, {0, 1, 0});
    report_final(run.g);
    const std::string text = run.w.console.text();
    EXPECT_NE(
        text.find("2-Bob made 2 wins.\n3-Cy made 2 wins.\n\n\n\nThe winner is BOB #2 (2 wins).\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(colors_of(run.w.console, "The winner is BOB #2 (2 wins)."), (std::vector<int>{3}));
}

TEST(Results, WinsAreCountedAsAnUnsignedWord) {
    Battle run(2);
    add_robots(run.g, {"Ann", "Bob"});
    run.g.robot(1).wins = 32767;
    end_match(run.g, {1, 0});
    EXPECT_EQ(static_cast<std::uint16_t>(run.g.robot(1).wins), 32768);
    report_final(run.g);
    EXPECT_NE(run.w.console.text().find("1-Ann made 32768 wins."), std::string::npos);
    EXPECT_NE(run.w.console.text().find("(32768 wins)."), std::string::npos);
}

TEST(Results, NoMatchesGiveOnlyTheBanner) {
    Battle run(0);
    add_robots(run.g, {"Ann", "Bob"});
    report_final(run.g);
    EXPECT_EQ(run.w.console.text(), banner);
}

class RecordingGraphics : public UnavailableGraphics {
  public:
    void restorecrtmode() override { ++restores; }
    int restores = 0;
};

TEST(Results, GraphicsRunsLeaveGraphicsAndRestoreTheTextMode) {
    fake::World w;
    RecordingGraphics graphics;
    Game g(Services{w.console, w.keyboard, w.clock, w.random, w.speaker, graphics});
    g.settings.match_count = 1;
    g.saved_text_mode = 2;
    add_robots(g, {"Ann", "Bob"});
    end_match(g, {0, 40});
    EXPECT_EQ(w.console.text(), "");  // no status rows to step over
    report_final(g);
    EXPECT_EQ(graphics.restores, 1);
    EXPECT_EQ(w.console.modes_set, (std::vector<int>{2}));
    EXPECT_EQ(w.console.text(), "\n\nThe winner is BOB #2 (40%).\n" + banner);
}

}  // namespace
}  // namespace vx

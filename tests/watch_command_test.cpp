// --watch plays the run again whenever a robot file or the configuration is saved.
#include "watch/watch_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <streambuf>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

// Text written by the watching's thread, waited on by the test's.
class SharedText : public std::streambuf {
  public:
    // Whether `marker` has come `times` times within 30 s.
    bool wait_for(const std::string& marker, int times = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return count(marker) >= times; });
    }
    int count(const std::string& marker) const {
        int n = 0;
        for (std::size_t at = text_.find(marker); at != std::string::npos;
             at = text_.find(marker, at + 1))
            ++n;
        return n;
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

  protected:
    int_type overflow(int_type c) override {
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        {
            std::lock_guard lock(mutex_);
            text_.append(s, static_cast<std::size_t>(n));
        }
        changed_.notify_all();
        return n;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
};

// Saved as editors save: a new file renamed over the old one.
void save_by_rename(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new~";
    std::ofstream(temporary) << text;
    std::filesystem::rename(temporary, path);
}

// A watching of a batch of `matches` on its own thread, with keys typed through a pipe.
class Watching {
  public:
    Watching(const std::string& config, const std::string& matches) {
        plan_ = watch_plan(
            VARKONIX_BINARY,
            {{"--watch", "--batch", "--jobs", "1", "--matches", matches, config}, config, 5, true});
        EXPECT_EQ(pipe2(keys_, O_CLOEXEC), 0);
        status_ = std::async(std::launch::async, [this] {
            return run_watch(plan_, {out_stream_, errors_stream_, keys_[0]});
        });
    }
    // A watching still going is ended as Q ends it.
    ~Watching() {
        if (status_.valid()) {
            type("q");
            status_.wait();  // before the keys are closed under it
        }
        close(keys_[1]);
        close(keys_[0]);
    }
    void type(const std::string& keys) {
        EXPECT_EQ(write(keys_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // The watching's exit status, once it has ended (-1 when it has not within 30 s).
    int status() {
        if (status_.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return -1;
        return status_.get();
    }

    SharedText out;
    SharedText errors;

  private:
    WatchPlan plan_;
    int keys_[2] = {-1, -1};
    std::ostream out_stream_{&out};
    std::ostream errors_stream_{&errors};
    std::future<int> status_;
};

constexpr const char* sitter = ":1\nIF ENEMY FIRE\nGOTO 1\n";

TEST(WatchCommand, EachSaveShowsTheNewReportBesideTheLastAndAFailedRunKeepsTheWatching) {
    fake::TempDir dir;
    dir.write("Sitter.VX", sitter);
    dir.write("Bomber.VX", "DESTRUCT\n");
    const std::string config = dir.write("duel.cfg", "-GN\n-TN\n-Q\nSitter\nBomber\n");
    Watching watching(config, "2");
    ASSERT_TRUE(watching.errors.wait_for("the run ended (exit status 0)"))
        << watching.errors.text();
    EXPECT_EQ(watching.out.count("The winner is SITTER #1 (2 wins)"), 1);
    EXPECT_EQ(watching.out.count("| now\n"), 0);

    // Robot 1 blows itself up too now: nobody wins.
    save_by_rename(dir.path() + "/Sitter.VX", "DESTRUCT\n");
    ASSERT_TRUE(watching.errors.wait_for("the run ended (exit status 0)", 2))
        << watching.errors.text();
    EXPECT_EQ(watching.out.count("| now\n"), 1);
    // Before, robot 1 won both matches (on the left); now nobody wins (on the right).
    const std::string report = watching.out.text();
    const std::string before = "\nThe winner is SITTER #1 (2 wins).";
    const std::size_t at = report.rfind(before);
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_EQ(report[report.find_first_not_of(' ', at + before.size())], '|') << report;
    EXPECT_NE(report.find("| Matches nobody won: 2,"), std::string::npos) << report;
    EXPECT_EQ(watching.errors.count("Sitter.VX saved: the run again, seed 5"), 1);

    // A robot that no longer compiles: its error is shown and the watching goes on.
    save_by_rename(dir.path() + "/Bomber.VX", "FROB 1\n");
    ASSERT_TRUE(watching.errors.wait_for("the run ended (exit status 1)"))
        << watching.errors.text();
    EXPECT_NE(watching.out.text().find("Unknown identifier \"FROB\""), std::string::npos);
    // The configuration saved: the run again, the report beside the last good one.
    save_by_rename(dir.path() + "/Bomber.VX", "DESTRUCT\n");
    ASSERT_TRUE(watching.errors.wait_for("the run ended (exit status 0)", 3))
        << watching.errors.text();
    EXPECT_EQ(watching.out.count("| now\n"), 2);

    watching.type("xq");
    EXPECT_EQ(watching.status(), 0);
    EXPECT_EQ(watching.errors.count("--watch ended; seed 5"), 1);
}

TEST(WatchCommand, ASaveDuringARunEndsItAndPlaysAgainAndQEndsBoth) {
    fake::TempDir dir;
    dir.write("Sitter.VX", sitter);
    dir.write("Pacer.VX", ":1\nMOVE 20\nTURN 3\nGOTO 1\n");
    const std::string config = dir.write("duel.cfg", "-GN\n-TN\n-Q\nSitter\nPacer\n");
    // Far more matches than the test lasts.
    Watching watching(config, "100000000");
    ASSERT_TRUE(watching.errors.wait_for("watching " + config)) << watching.errors.text();
    save_by_rename(config, "-GN\n-TN\n-Q\nPacer\nSitter\n");
    ASSERT_TRUE(watching.errors.wait_for("duel.cfg saved: the run again, seed 5"))
        << watching.errors.text();
    watching.type("q");
    EXPECT_EQ(watching.status(), 0);
    EXPECT_EQ(watching.errors.count("the run ended"), 0) << watching.errors.text();
    EXPECT_EQ(watching.out.text(), "");
}

// A checkout removes the folder and makes it again: the watching says so and goes on in the new
// folder.
TEST(WatchCommand, AFolderRemovedAndMadeAgainIsWatchedAgain) {
    fake::TempDir dir;
    const std::string folder = dir.path() + "/game";
    const auto make_folder = [&](const char* bomber) {
        std::filesystem::create_directory(folder);
        dir.write("game/Sitter.VX", sitter);
        dir.write("game/Bomber.VX", bomber);
        dir.write("game/duel.cfg", "-GN\n-TN\n-Q\nSitter\nBomber\n");
    };
    make_folder("DESTRUCT\n");
    Watching watching(folder + "/duel.cfg", "2");
    ASSERT_TRUE(watching.errors.wait_for("the run ended (exit status 0)"))
        << watching.errors.text();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(watching.errors.wait_for(folder + " was removed or moved away"))
        << watching.errors.text();
    make_folder("FROB 1\n");
    ASSERT_TRUE(watching.errors.wait_for(folder + " is there again: the run again, seed 5"))
        << watching.errors.text();
    ASSERT_TRUE(watching.errors.wait_for("the run ended (exit status 1)"))
        << watching.errors.text();
    // And saves in the new folder are seen.
    save_by_rename(folder + "/Bomber.VX", "DESTRUCT\n");
    ASSERT_TRUE(watching.errors.wait_for("Bomber.VX saved: the run again, seed 5"))
        << watching.errors.text();
    ASSERT_TRUE(watching.errors.wait_for("the run ended (exit status 0)", 2))
        << watching.errors.text();
    watching.type("q");
    EXPECT_EQ(watching.status(), 0);
}

TEST(WatchCommand, EachRunHasTheWatchingsArgumentsWithItsSeedFirst) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> run;
    } cases[] = {
        {{"--watch", "a.cfg"}, {"--seed", "7", "a.cfg"}},
        {{"--seed", "7", "--watch", "--batch", "a.cfg"}, {"--seed", "7", "--batch", "a.cfg"}},
        {{"--seed=7", "--trace", "1", "--watch", "a.cfg"},
         {"--seed", "7", "--trace", "1", "a.cfg"}},
        {{"--watch", "--", "--watch"}, {"--seed", "7", "--", "--watch"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(watch_plan("varkonix", {c.args, "a.cfg", 7, false}).arguments, c.run);
}

TEST(WatchCommand, ABatchReportStandsBesideThePreviousOne) {
    EXPECT_EQ(side_by_side("Wins\nA  3\nB 1\n", "Wins\nA  2\nB 2\nC 0\n"),
              "before | now\n"
              "Wins   | Wins\n"
              "A  3   | A  2\n"
              "B 1    | B 2\n"
              "       | C 0\n");
}

// Side by side only where both fit; else the new report and each line that changed, as it was
// and as it is.
TEST(WatchCommand, ComparedReportsFitTheTerminal) {
    const std::string before = "Wins\nA  3  60.0%  40.0-80.0%\nB 1\n";
    const std::string now = "Wins\nA  2  40.0%  20.0-60.0%\nB 1\nC 0\n";
    EXPECT_EQ(compared_reports(before, now, 0), side_by_side(before, now)) << "no terminal";
    EXPECT_EQ(compared_reports(before, now, 49), side_by_side(before, now)) << "it fits";
    EXPECT_EQ(compared_reports(before, now, 48), now +
                                                     "\nChanged since the run before:\n"
                                                     "- A  3  60.0%  40.0-80.0%\n"
                                                     "+ A  2  40.0%  20.0-60.0%\n"
                                                     "+ C 0\n");
    EXPECT_EQ(compared_reports(now, now, 10), now + "\nChanged since the run before:\nnothing\n");
}

}  // namespace
}  // namespace vx

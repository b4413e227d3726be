// --watch plays the run again whenever a robot file or the configuration is saved.
#include "rerun/watch_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fakes/temp_dir.h"
#include "platform/child_process.h"

namespace vx {
namespace {

int count_of(const std::string& text, const std::string& marker) {
    int n = 0;
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + 1))
        ++n;
    return n;
}

// Reads the watcher's output until `marker` has come `times` times, for at most 30 s.
bool wait_for(ChildProcess& watcher, const std::string& marker, int times) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        watcher.read_output();
        if (count_of(watcher.output(), marker) >= times) return true;
        if (watcher.ended()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Saved as editors save: a new file renamed over the old one.
void save_by_rename(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new~";
    std::ofstream(temporary) << text;
    std::filesystem::rename(temporary, path);
}

TEST(WatchCommand, EachSaveOfARobotOrTheConfigurationPlaysTheRunAgain) {
    fake::TempDir dir;
    dir.write("Sitter.VX", ":1\nIF ENEMY FIRE\nGOTO 1\n");
    dir.write("Bomber.VX", "DESTRUCT\n");
    const std::string config = dir.write("duel.cfg", "-GN\n-TN\n-Q\nSitter\nBomber\n");
    // From the folder of the robots, with nothing on standard input: each run ends by itself.
    ChildProcess watcher(
        "/bin/sh",
        {"-c", "cd " + dir.path() +
                   " && exec " VARKONIX_BINARY " --watch --seed 5 duel.cfg </dev/null 2>/dev/null"},
        true);
    ASSERT_TRUE(wait_for(watcher, "The winner is SITTER #1", 1)) << watcher.output();
    save_by_rename(dir.path() + "/Sitter.VX", ":1\nIF ENEMY FIRE\nSHIFT 5\nGOTO 1\n");
    ASSERT_TRUE(wait_for(watcher, "The winner is SITTER #1", 2)) << watcher.output();
    EXPECT_NE(watcher.output().find("SHIFT 5"), std::string::npos);
    // Another file saved beside them is no robot of the run.
    dir.write("notes.txt", "nothing");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    watcher.read_output();
    EXPECT_EQ(count_of(watcher.output(), "The winner is"), 2);
    save_by_rename(config, "-GN\n-TN\n-Q\nBomber\nSitter\n");
    ASSERT_TRUE(wait_for(watcher, "The winner is SITTER #2", 1)) << watcher.output();
    EXPECT_EQ(watcher.stop(), 128 + SIGTERM);
}

TEST(WatchCommand, ABatchReportStandsBesideThePreviousOne) {
    EXPECT_EQ(side_by_side("Wins\nA  3\nB 1\n", "Wins\nA  2\nB 2\nC 0\n"),
              "before | now\n"
              "Wins   | Wins\n"
              "A  3   | A  2\n"
              "B 1    | B 2\n"
              "       | C 0\n");
}

}  // namespace
}  // namespace vx

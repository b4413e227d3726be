// A watched file counts as saved however an editor writes it, and nothing else counts.
#include "platform/file_watch.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

struct SaveCase {
    const char* what;
    std::function<void(const fake::TempDir&)> change;
    const char* saved;  // the name reported, or nullptr for none
};

void write_in_place(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::in | std::ios::out | std::ios::trunc) << text;
}

const SaveCase save_cases[] = {
    {"written in place",
     [](const fake::TempDir& d) { write_in_place(d.path() + "/Sniper.VX", "MOVE 5\n"); },
     "Sniper.VX"},
    {"a new file renamed over it",
     [](const fake::TempDir& d) {
         d.write("Sniper.VX.tmp", "MOVE 5\n");
         fs::rename(d.path() + "/Sniper.VX.tmp", d.path() + "/Sniper.VX");
     },
     "Sniper.VX"},
    {"deleted and made again",
     [](const fake::TempDir& d) {
         fs::remove(d.path() + "/Sniper.VX");
         d.write("Sniper.VX", "MOVE 5\n");
     },
     "Sniper.VX"},
    {"its name in another case", [](const fake::TempDir& d) { d.write("SNIPER.vx", "MOVE 5\n"); },
     "Sniper.VX"},
    {"deleted only", [](const fake::TempDir& d) { fs::remove(d.path() + "/Sniper.VX"); }, nullptr},
    {"another file", [](const fake::TempDir& d) { d.write("notes.txt", "x"); }, nullptr},
    {"an editor's swap file", [](const fake::TempDir& d) { d.write(".Sniper.VX.swp", "x"); },
     nullptr},
};

// The saves reported up to the save of `last`, waiting at most 10 s for each change.
std::vector<std::string> saves_until(FileWatch& watch, const std::string& last) {
    std::vector<std::string> saves;
    while (saves.empty() || saves.back() != last) {
        pollfd p{watch.descriptor(), POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        for (const std::string& name : watch.take_saves())
            saves.push_back(name);
    }
    return saves;
}

TEST(FileWatch, EveryWayOfSavingIsASaveAndNothingElseIs) {
    for (const SaveCase& c : save_cases) {
        SCOPED_TRACE(c.what);
        fake::TempDir dir;
        dir.write("Sniper.VX", "MOVE 1\n");
        dir.write("duel.cfg", "Sniper\nSniper\n");
        FileWatch watch({{dir.path(), {"Sniper.VX", "duel.cfg"}}});
        ASSERT_EQ(watch.error(), "");
        c.change(dir);
        // The configuration saved after it marks the end of what the change caused.
        write_in_place(dir.path() + "/duel.cfg", "Sniper\nSniper\n");
        std::vector<std::string> expected{"duel.cfg"};
        if (c.saved != nullptr) expected.insert(expected.begin(), c.saved);
        EXPECT_EQ(saves_until(watch, "duel.cfg"), expected);
    }
}

// A folder removed or moved away is said, whatever happens to its name afterwards.
TEST(FileWatch, AFolderRemovedOrMovedAwayIsLost) {
    const std::function<void(const std::string&)> ways[] = {
        [](const std::string& folder) { fs::remove_all(folder); },
        [](const std::string& folder) { fs::rename(folder, folder + ".old"); },
    };
    for (const auto& take_away : ways) {
        fake::TempDir dir;
        const std::string folder = dir.path() + "/game";
        fs::create_directory(folder);
        FileWatch watch({{folder, {"duel.cfg"}}});
        ASSERT_EQ(watch.error(), "");
        take_away(folder);
        fs::create_directory(folder);
        pollfd p{watch.descriptor(), POLLIN, 0};
        while (watch.lost().empty() && poll(&p, 1, 10000) > 0)
            watch.take_saves();
        EXPECT_EQ(watch.lost(), folder);
    }
}

TEST(FileWatch, AFolderThatCannotBeWatchedIsSaid) {
    FileWatch watch(
        std::vector<FileWatch::Watched>{{"/nonexistent-folder-of-varkonix", {"a.cfg"}}});
    EXPECT_EQ(watch.error(), "/nonexistent-folder-of-varkonix: No such file or directory");
}

}  // namespace
}  // namespace vx

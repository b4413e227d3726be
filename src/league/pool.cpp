#include "league/pool.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "lang/loader.h"
#include "platform/console.h"
#include "series/roster.h"
#include "series/silent.h"
#include "support/text.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

bool has_robot_name(const fs::directory_entry& entry) {
    return upper_case(entry.path().extension().string()) == ".VX";
}

// Why an entry named as a robot file is none (its links followed); empty for a robot file.
std::string why_no_robot_file(const fs::directory_entry& entry) {
    std::error_code error;
    const fs::file_status status = entry.status(error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) return "a link that leads to no file";
        if (error == std::errc::too_many_symbolic_link_levels) return "a loop of links";
        return error.message();
    }
    switch (status.type()) {
        case fs::file_type::regular:
            return {};
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::block:
        case fs::file_type::character:
            return "a device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
}

// The robot files of a folder, in the order of their names; an entry named as one that is none
// is left out, and said so on `notes`.
std::vector<std::string> robot_files_of(const std::string& path, std::ostream& notes) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_regular_file(status)) return {path};
    if (!fs::is_directory(status))
        throw PoolError("--pool " + path + ": no such robot file or folder");
    std::vector<std::string> files;
    std::vector<std::string> left_out;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (!has_robot_name(entry)) continue;
        const std::string why = why_no_robot_file(entry);
        if (why.empty()) {
            files.push_back(entry.path().string());
        } else {
            left_out.push_back(entry.path().string() + " is left out: " + why);
        }
    }
    std::sort(left_out.begin(), left_out.end());
    for (const std::string& note : left_out)
        notes << "varkonix: " << caret_form(note) << '\n';
    if (error) throw PoolError("--pool " + path + ": " + error.message());
    if (files.empty()) throw PoolError("--pool " + path + ": the folder holds no robot file (.VX)");
    std::sort(files.begin(), files.end());
    return files;
}

// Names a robot by its file: "pool/Sniper.VX" is Sniper.
std::string name_of(const std::string& file) {
    return left_part(fs::path(file).stem().string(), max_name);
}

class PoolBuilder {
  public:
    explicit PoolBuilder(std::ostream& notes) : notes_(notes) {}

    void add(PoolRobot robot) {
        for (const PoolRobot& kept : pool_) {
            if (kept.hash != robot.hash) continue;
            notes_ << "varkonix: "
                   << caret_form(robot.file + " is the same program as " + kept.robot.name + " (" +
                                 kept.file + "): ranked once, as " + kept.robot.name)
                   << '\n';
            return;
        }
        const std::string name = robot.robot.name;
        for (int k = 2; names_.contains(upper_case(robot.robot.name)); ++k)
            robot.robot.name = name + "~" + std::to_string(k);
        names_.insert(upper_case(robot.robot.name));
        pool_.push_back(std::move(robot));
    }

    std::vector<PoolRobot> take() { return std::move(pool_); }

  private:
    std::ostream& notes_;
    std::set<std::string> names_;
    std::vector<PoolRobot> pool_;
};

}  // namespace

PoolRobot compile_robot_file(const std::string& file, std::ostream* diagnostics) {
    SilentServices services(0);
    Game scratch(services.services());
    scratch.listings_on = false;
    scratch.diagnostics = diagnostics;
    scratch.robot_count = 1;
    scratch.robot(1).name = name_of(file);
    load_robot_file(scratch, 1, file);
    return {scratch.robot(1), file, program_hash(scratch.robot(1))};
}

std::vector<PoolRobot> load_pool(const Game& battle, const std::vector<std::string>& paths,
                                 std::ostream& notes) {
    PoolBuilder pool(notes);
    for (int r = 1; r <= battle.robot_count; ++r) {
        const Robot& robot = battle.robot(r);
        pool.add({robot, robot.file_name, program_hash(robot)});
    }
    for (const std::string& path : paths) {
        for (const std::string& file : robot_files_of(path, notes))
            pool.add(compile_robot_file(file, &notes));
    }
    return pool.take();
}

}  // namespace vx

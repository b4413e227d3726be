#include "league/pool.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "lang/loader.h"
#include "platform/console.h"
#include "support/text.h"
#include "tournament/roster.h"
#include "tournament/silent.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

bool is_robot_file(const fs::directory_entry& entry) {
    std::error_code ignored;
    return entry.is_regular_file(ignored) && upper_case(entry.path().extension().string()) == ".VX";
}

std::vector<std::string> robot_files_of(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_regular_file(status)) return {path};
    if (!fs::is_directory(status))
        throw PoolError("--pool " + path + ": no such robot file or folder");
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (is_robot_file(entry)) files.push_back(entry.path().string());
    }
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
        for (const std::string& file : robot_files_of(path))
            pool.add(compile_robot_file(file, &notes));
    }
    return pool.take();
}

}  // namespace vx

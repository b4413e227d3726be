#include "driver/run_files.h"

#include <unistd.h>

#include "game/game.h"
#include "lang/loader.h"
#include "platform/file_target.h"

namespace vx {

std::optional<std::string> output_clash(const Game& game, const std::vector<NamedOutput>& outputs,
                                        const std::vector<std::string>& robot_files) {
    RunFiles files;
    files.input("the configuration file " + game.config_file_name, game.config_file_name);
    for (int r = 1; r <= game.robot_count; ++r) {
        const std::string& file = game.robot(r).file_name;
        files.input("the robot file " + file, robot_file_path(game, file));
    }
    for (const std::string& file : robot_files)
        files.input("the robot file " + file, file);
    for (const NamedOutput& out : outputs) {
        const std::string label =
            out.option.empty() ? "standard output" : out.option + " " + out.path;
        if (out.dash_is_standard_output && out.path == "-") {
            files.output(label, STDOUT_FILENO);
        } else {
            files.output(label, out.path);
        }
    }
    return files.clash();
}

}  // namespace vx

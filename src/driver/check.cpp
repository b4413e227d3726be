#include "driver/check.h"

#include <set>
#include <string_view>

#include "driver/config.h"
#include "platform/text_file.h"
#include "support/concat.h"
#include "support/fatal.h"
#include "support/text.h"

namespace vx {

namespace {

// The option texts as the configuration reader matches them: the line's first 2 characters
// (3 for -GN and -TN), after upper-casing.
constexpr std::string_view value_options[] = {"-M", "-S", "-N", "-P", "-D", "-R", "-F"};
constexpr std::string_view flag_options[] = {"-GN", "-TN", "-Q", "-A"};

bool is_one_of(std::string_view line, std::string_view option) {
    return line.substr(0, option.size()) == option;
}

// Why a value reads as 0 when it should not, or nothing.
std::string value_problem(std::string_view value) {
    if (is_integer_text(value)) return {};
    if (trim(value).empty()) return "has no value, so it reads as 0";
    if (is_integer_text(trim_right(value))) {
        return "has a space after its value, so it reads as 0";
    }
    return concat({"value \"", value, "\" is no number, so it reads as 0"});
}

std::string option_problem(std::string_view raw) {
    const std::string line = upper_case(raw);
    for (std::string_view option : value_options) {
        if (is_one_of(line, option)) return value_problem(std::string_view(raw).substr(2));
    }
    for (std::string_view option : flag_options) {
        if (is_one_of(line, option)) return {};
    }
    return "matches no option and is ignored";
}

void warn(std::ostream& errors, std::string_view file, const Diagnostic& d) {
    errors << file << ':' << d.line << ": warning: " << d.text << '\n';
}

// The robots whose programs were read in full: all of them, unless one of them failed.
int robots_loaded(const Game& game, FatalCode failure) {
    const bool robot_failed =
        failure != FatalCode::too_many_robots && failure != FatalCode::too_few_robots;
    return robot_failed ? game.robot_count - 1 : game.robot_count;
}

}  // namespace

std::vector<Diagnostic> check_option_lines(const std::string& config_path) {
    std::vector<Diagnostic> found;
    TextFile file(config_path);
    for (int line = 1; !file.at_end(); ++line) {
        const std::string text = file.read_line();
        if (!text.starts_with('-')) continue;
        const std::string problem = option_problem(text);
        if (!problem.empty()) found.push_back({line, concat({"\"", text, "\" ", problem})});
    }
    return found;
}

int check_configuration(Game& game, const std::string& config_path, std::ostream& errors) {
    game.listings_on = false;
    game.diagnostics = &errors;
    for (const Diagnostic& d : check_option_lines(config_path))
        warn(errors, config_path, d);
    int status = 0;
    int loaded = 0;
    try {
        read_configuration(game, config_path);
        if (game.robot_count < 2) fatal_error(game.console, FatalCode::too_few_robots);
        loaded = game.robot_count;
    } catch (const FatalError& error) {
        status = error.status();
        loaded = robots_loaded(game, error.code());
    }
    // A program that several robots run is checked once.
    std::set<std::string> checked;
    for (int r = 1; r <= loaded; ++r) {
        const Robot& robot = game.robot(r);
        if (!checked.insert(robot.file_name).second) continue;
        for (const Diagnostic& d : check_program(robot))
            warn(errors, robot.file_name, d);
    }
    game.console.flush();
    errors.flush();
    return status;
}

}  // namespace vx

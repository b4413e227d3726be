#include "driver/check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "driver/config.h"
#include "game/limits.h"
#include "lang/loader.h"
#include "lang/source_check.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "support/concat.h"
#include "support/fatal.h"
#include "support/text.h"

namespace vx {

namespace {

// The option texts as the configuration reader matches them: the line's first 2 characters
// (3 for -GN and -TN), after upper-casing.
constexpr std::string_view flag_options[] = {"-GN", "-TN", "-Q", "-A"};
// Options kept in a signed word; the others in an unsigned one.
constexpr std::string_view signed_options[] = {"-M", "-F"};
constexpr std::string_view unsigned_options[] = {"-S", "-N", "-P", "-D", "-R"};
constexpr std::string_view missiles_option = "-F";

bool is_one_of(std::string_view line, std::string_view option) {
    return line.substr(0, option.size()) == option;
}

// Why a value reads otherwise than written, or nothing.
std::string value_problem(std::string_view option, std::string_view value, bool is_signed) {
    if (!is_integer_text(value)) {
        if (trim(value).empty()) return "has no value, so it reads as 0";
        if (is_integer_text(trim_right(value))) {
            return "has a space after its value, so it reads as 0";
        }
        return concat({"value \"", value, "\" is no number, so it reads as 0"});
    }
    const std::int32_t read = text_to_int(value);
    const std::int32_t kept =
        is_signed ? std::int32_t{low_word(read)} : std::int32_t{static_cast<std::uint16_t>(read)};
    if (read == 0 && written_magnitude(value, 1) != 0) return "has a value too large, read as 0";
    if (kept != read) {
        return concat(
            {"value ", std::to_string(read), " wraps to ", std::to_string(kept),
             is_signed ? " (it is kept within -32768..32767)" : " (it is kept within 0..65535)"});
    }
    if (option == missiles_option && normalised_missiles(low_word(kept)) != kept) {
        return concat({"asks for ", std::to_string(kept), " missiles, read as ",
                       std::to_string(normalised_missiles(low_word(kept))),
                       " (0..10; above 10 means 4)"});
    }
    return {};
}

std::string option_problem(std::string_view raw) {
    const std::string line = upper_case(raw);
    for (std::string_view option : signed_options) {
        if (is_one_of(line, option)) return value_problem(option, raw.substr(2), true);
    }
    for (std::string_view option : unsigned_options) {
        if (is_one_of(line, option)) return value_problem(option, raw.substr(2), false);
    }
    for (std::string_view option : flag_options) {
        if (is_one_of(line, option)) return {};
    }
    return "matches no option and is ignored";
}

Diagnostic config_error(int line, std::string text) {
    return {line, std::move(text), "configuration", 1, 0, Severity::error};
}

// The folder of a path, absolute, as messages name it.
std::string folder_of(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.lexically_normal().parent_path().string();
}

// Why a robot file cannot be read, as the run would say on standard error: `paths` are where
// it was looked for, the first of them with `error`.
std::string unreadable(const std::string& file_name, const std::vector<std::string>& paths,
                       int error) {
    if (error == ENOENT) {
        std::string where = folder_of(paths.front());
        for (std::size_t i = 1; i < paths.size(); ++i) {
            const std::string other = folder_of(paths[i]);
            if (other != folder_of(paths.front())) where += " nor in " + other;
        }
        return concat({"robot file ", file_name, " not found: no such file in ", where,
                       doubled_extension_hint(file_name)});
    }
    return concat({"robot file ", file_name, " cannot be read: ", std::strerror(error)});
}

// The column of byte `column` (from 1) of a line as editors count it: in characters, a UTF-8
// sequence being one (a stray byte too), a tab one.
int character_column(const std::vector<std::string>& lines, int line, int column) {
    if (line < 1 || line > static_cast<int>(lines.size())) return column;
    const std::string& text = lines[static_cast<std::size_t>(line - 1)];
    const std::size_t bytes = std::min(static_cast<std::size_t>(column - 1), text.size());
    const auto continuations = std::count_if(text.begin(), text.begin() + static_cast<long>(bytes),
                                             [](char c) { return (c & 0xC0) == 0x80; });
    return column - static_cast<int>(continuations);
}

const char* severity_text(Severity s) {
    return s == Severity::error ? "error" : "warning";
}

class CheckCommand {
  public:
    explicit CheckCommand(std::ostream& out) : out_(out) {}

    void file(const std::string& name) {
        std::error_code error;
        if (std::filesystem::is_directory(name, error)) {
            folder(name);
            return;
        }
        std::vector<std::string> lines;
        if (!read(name, lines)) return;
        if (is_robot_file(name)) {
            robot(name, lines);
            return;
        }
        // As the game looks: in the current folder, then beside the configuration.
        const std::string beside = std::filesystem::path(name).parent_path().string();
        const ConfigurationCheck config =
            check_configuration(lines, beside.empty() ? std::vector<std::string>{""}
                                                      : std::vector<std::string>{"", beside});
        print(name, config.diagnostics, lines);
        for (const std::string& robot_file : config.robot_files) {
            std::vector<std::string> robot_lines;
            if (read(robot_file, robot_lines)) robot(robot_file, robot_lines);
        }
    }
    int status() const { return failed_ ? 1 : 0; }

  private:
    // A folder's robot files and configurations (.VX and .cfg), in the order of their names.
    void folder(const std::string& name) {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(name, error)) {
            std::error_code ignored;
            const std::string path = entry.path().string();
            if (!entry.is_regular_file(ignored)) continue;
            if (is_robot_file(path) || upper_case(entry.path().extension().string()) == ".CFG")
                files.push_back(path);
        }
        if (error) {
            unreadable_file(name, error.value());
        } else if (files.empty()) {
            out_ << name
                 << ": error: the folder holds no robot file (.VX) nor configuration (.cfg)\n";
            failed_ = true;
        }
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
            this->file(file);
    }
    bool read(const std::string& name, std::vector<std::string>& lines) {
        try {
            // Uncut: the checks say what the game's cut at 255 characters leaves out.
            lines = read_text_lines(name, std::string::npos);
            return true;
        } catch (const FileError& failure) {
            unreadable_file(name, failure.error());
            return false;
        }
    }
    // A file that cannot be read has no line to point at.
    void unreadable_file(const std::string& name, int error) {
        out_ << name << ": error: cannot read: " << std::strerror(error) << '\n';
        failed_ = true;
    }
    // A program that several robots run, or that is named again, is checked once.
    void robot(const std::string& name, const std::vector<std::string>& lines) {
        std::error_code ignored;
        if (!checked_.insert(std::filesystem::weakly_canonical(name, ignored).string()).second) {
            return;
        }
        print(name, check_source(lines).diagnostics, lines);
    }
    void print(const std::string& name, const std::vector<Diagnostic>& found,
               const std::vector<std::string>& lines) {
        for (const Diagnostic& d : found) {
            out_ << caret_form(concat(
                        {name, ":", std::to_string(d.line), ":",
                         std::to_string(character_column(lines, d.line, std::max(d.column, 1))),
                         ": ", severity_text(d.severity), ": ", d.text}))
                 << '\n';
            if (d.severity == Severity::error) failed_ = true;
        }
    }

    std::ostream& out_;
    std::set<std::string> checked_;
    bool failed_ = false;
};

}  // namespace

std::vector<Diagnostic> check_option_lines(const std::vector<std::string>& lines) {
    std::vector<Diagnostic> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        if (!text.starts_with('-')) continue;
        const std::string problem = option_problem(text);
        if (!problem.empty()) {
            found.push_back(
                {static_cast<int>(i) + 1, concat({"\"", text, "\" ", problem}), "option", 1});
        }
    }
    return found;
}

namespace {

// As the configuration reader sorts its lines: anything but an option, a comment or a blank
// line names a robot.
bool is_robot_line(const std::string& line) {
    return !line.empty() && !line.starts_with('-') && !line.starts_with(';');
}

std::string robot_file_name(const std::string& line) {
    return left_part(left_part(line, max_name) + ".VX", max_name);
}

}  // namespace

std::vector<std::string> named_robot_files(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& line : lines)
        if (is_robot_line(line)) names.push_back(robot_file_name(line));
    return names;
}

ConfigurationCheck check_configuration(const std::vector<std::string>& written,
                                       const std::vector<std::string>& folders) {
    ConfigurationCheck check;
    // As the configuration reader gets them: cut to 255 characters.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < written.size(); ++i) {
        lines.push_back(written[i].substr(0, TextFile::max_line));
        if (written[i].size() > TextFile::max_line) {
            check.diagnostics.push_back(
                cut_line_warning(static_cast<int>(i) + 1, written[i].size()));
        }
    }
    const std::vector<Diagnostic> options = check_option_lines(lines);
    check.diagnostics.insert(check.diagnostics.end(), options.begin(), options.end());
    int robots = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!is_robot_line(line)) continue;
        const int at = static_cast<int>(i) + 1;
        if (++robots > max_robots) {
            check.diagnostics.push_back(
                config_error(at, fatal_message(FatalCode::too_many_robots, {})));
            continue;
        }
        if (folders.empty()) continue;
        const std::string file_name = robot_file_name(line);
        std::vector<std::string> paths;
        for (const std::string& folder : folders) {
            paths.push_back(
                find_ignoring_case(folder.empty() ? file_name : folder + "/" + file_name));
        }
        // The first that exists is the one the game reads; when none does, all are named.
        std::error_code ignored;
        const auto chosen = std::find_if(paths.begin(), paths.end(), [&](const std::string& p) {
            return std::filesystem::exists(p, ignored);
        });
        if (chosen != paths.end()) paths = {*chosen};
        try {
            TextFile probe(paths.front());
            check.robot_files.push_back(paths.front());
        } catch (const FileError& failure) {
            check.diagnostics.push_back(
                config_error(at, unreadable(file_name, paths, failure.error())));
        }
    }
    if (robots < 2) {
        check.diagnostics.push_back(config_error(std::max<int>(1, static_cast<int>(lines.size())),
                                                 fatal_message(FatalCode::too_few_robots, {})));
    }
    std::stable_sort(check.diagnostics.begin(), check.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return check;
}

bool is_robot_file(std::string_view name) {
    return name.size() >= 3 && upper_case(name.substr(name.size() - 3)) == ".VX";
}

int run_check_command(const std::vector<std::string>& files, std::ostream& out) {
    CheckCommand command(out);
    for (const std::string& file : files)
        command.file(file);
    out.flush();
    return command.status();
}

}  // namespace vx

#include "lang/loader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "game/game.h"
#include "lang/compile_hint.h"
#include "lang/compiler.h"
#include "lang/reset.h"
#include "platform/text_file.h"
#include "support/fatal.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr std::string_view source_extension = ".VX";

void clear_program(Robot& robot) {
    for (CodeLine& line : robot.code)
        line.words.fill(0);
    robot.line_count = 0;
    robot.wins = 0;
    robot.source.clear();
}

// A line for standard error, after the game's own message: "WHERE: error: WHAT".
void report_error(const Game& game, std::string_view where, std::string_view what) {
    if (game.diagnostics == nullptr) return;
    *game.diagnostics << where << ": error: " << what << '\n';
    game.diagnostics->flush();
}

std::string location(const Robot& robot, int source_line) {
    return robot.file_name + ":" + std::to_string(source_line);
}

// `file_name` in the configuration's folder.
std::string beside_configuration(const Game& game, const std::string& file_name) {
    const std::filesystem::path config(game.config_file_name);
    return (config.parent_path() / file_name).string();
}

// The folder the file was looked for in, as an absolute path.
std::string folder_of(const std::string& file_name) {
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::absolute(file_name, ignored);
    return file.lexically_normal().parent_path().string();
}

}  // namespace

std::string robot_file_path(const Game& game, const std::string& file_name) {
    std::error_code ignored;
    const std::string here = find_ignoring_case(file_name);
    if (std::filesystem::exists(here, ignored) || std::filesystem::path(file_name).is_absolute() ||
        !std::filesystem::path(game.config_file_name).has_parent_path()) {
        return here;
    }
    const std::string beside = find_ignoring_case(beside_configuration(game, file_name));
    return std::filesystem::exists(beside, ignored) ? beside : here;
}

std::string doubled_extension_hint(std::string_view file_name) {
    const std::string name(file_name);
    const std::string upper = upper_case(name);
    if (upper.size() <= 6 || !upper.ends_with(".VX.VX")) return {};
    return " (a robot line names the robot without .VX: " + name.substr(0, name.size() - 6) + ")";
}

namespace {

void print_heading(Game& game, int r) {
    if (!game.listings_on) return;
    Console& console = game.console;
    console.line_end();
    console.line_end();
    console.text_color(robot_color(r));
    console.write("Robot #" + int_to_text(r) + ":  (");
    console.write_file_text(game.robot(r).file_name);
    console.write(")");
    console.line_end();
    console.line_end();
}

// The file by its exact name, or one whose name differs only in case. A file that cannot be
// opened or is no regular file (a directory, a FIFO, a device) is a robot not found.
TextFile open_source(Game& game, const std::string& file_name) {
    game.console.flush();  // the listings so far are out, whatever opening the file does
    const std::string path = robot_file_path(game, file_name);
    try {
        return TextFile(path);
    } catch (const FileError& failure) {
        try {
            fatal_error(game.console, FatalCode::robot_not_found, file_name);
        } catch (const FatalError&) {
            // Say which folders the file was looked for in.
            const std::string why = failure.error() == ENOENT
                                        ? "no such file in "
                                        : std::string(std::strerror(failure.error())) + " in ";
            const std::string beside = folder_of(beside_configuration(game, file_name));
            const std::string here = folder_of(file_name);
            report_error(game, file_name,
                         why + here +
                             (path == file_name && beside != here ? " nor in " + beside : "") +
                             doubled_extension_hint(file_name));
            throw;
        }
    }
}

void print_listing_line(Game& game, int source_line, std::string_view raw) {
    if (!game.listings_on) return;
    Console& console = game.console;
    console.write(int_to_text(source_line) + ": ");
    console.write_file_text(raw);
    console.line_end();
}

void compile_label(Robot& robot, int line, std::string_view text) {
    robot.code[static_cast<std::size_t>(line)][1] = label_word(text);
}

// Compiles one statement; when the compiler refuses it, says where and what is really wrong.
void compile_line(Game& game, int r, int line, int source_line, std::string_view raw,
                  std::string_view text) {
    try {
        tokenize_and_compile(game, r, line, text);
    } catch (const FatalError& error) {
        report_error(game, location(game.robot(r), source_line),
                     explain_statement_error(raw, error.code(), error.text()));
        throw;
    }
}

// Lines of a text already in memory, read as a TextFile reads its own.
class TextLines {
  public:
    explicit TextLines(std::string_view text) : lines_(split_text_lines(text)) {}
    bool at_end() const { return next_ == lines_.size(); }
    std::string read_line() { return lines_[next_++]; }

  private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// Lists and compiles the file line by line.
template <typename Lines>
void compile_source(Game& game, int r, Lines& file) {
    Robot& robot = game.robot(r);
    int compiled_lines = 0;
    int source_line = 0;
    while (!file.at_end()) {
        // Checked before reading: anything at all after the last line that fits is too much.
        if (compiled_lines == max_code_lines) {
            try {
                fatal_error(game.console, FatalCode::program_too_long, robot.file_name);
            } catch (const FatalError&) {
                report_error(game, location(robot, source_line + 1),
                             "nothing may follow the 400th statement or label line, not even a "
                             "comment or an empty line");
                throw;
            }
        }
        ++source_line;
        const std::string raw = file.read_line();
        print_listing_line(game, source_line, raw);
        const std::string text = trim(upper_case(raw));
        const SourceLine kind = classify_source_line(text);
        if (kind == SourceLine::statement || kind == SourceLine::label) {
            robot.source.add(compiled_lines + 1, source_line, trim(raw));
        }
        switch (kind) {
            case SourceLine::statement:
                ++compiled_lines;
                compile_line(game, r, compiled_lines, source_line, raw, text);
                ++robot.line_count;
                break;
            case SourceLine::label:
                ++compiled_lines;
                compile_label(robot, compiled_lines, text);
                ++robot.line_count;
                break;
            case SourceLine::comment:
            case SourceLine::ignored:
                break;
        }
    }
}

void print_success(Game& game, int r) {
    if (!game.listings_on) return;
    Console& console = game.console;
    console.line_end();
    console.write("Robot #" + int_to_text(r) + " compiled succesfully.");
    console.line_end();
    console.line_end();
}

}  // namespace

SourceLine classify_source_line(std::string_view text) {
    if (text.starts_with(';')) return SourceLine::comment;
    if (text.starts_with(':')) return SourceLine::label;
    if (text.starts_with('-')) return SourceLine::ignored;
    if (text.size() < 2) return SourceLine::ignored;
    return SourceLine::statement;
}

std::int16_t label_word(std::string_view text) {
    const std::int64_t marker = std::int64_t{text_to_int(text.substr(1))} + label_marker_offset;
    return low_word(static_cast<std::int32_t>(marker));
}

void load_robot(Game& game, int r) {
    const Robot& robot = game.robot(r);
    load_robot_file(game, r, left_part(robot.name + std::string(source_extension), max_name));
}

namespace {

// Loads robot r from the lines `open` gives, named `file_name`.
template <typename Open>
void load_from(Game& game, int r, const std::string& file_name, const Open& open) {
    Robot& robot = game.robot(r);
    clear_program(robot);
    robot.file_name = file_name;
    reset_robot(game, r);
    print_heading(game, r);
    {
        auto lines = open();
        compile_source(game, r, lines);
    }
    print_success(game, r);
}

}  // namespace

void load_robot_file(Game& game, int r, const std::string& file_name) {
    load_from(game, r, file_name, [&] { return open_source(game, game.robot(r).file_name); });
}

void load_robot_text(Game& game, int r, const std::string& file_name, std::string_view text) {
    load_from(game, r, file_name, [text] { return TextLines(text); });
}

void tokenize_and_compile(Game& game, int r, int line, std::string_view text) {
    compile_statement(game, r, line, 1, 1, split_statement(trim(text)));
}

Tokens split_statement(std::string_view text) {
    Tokens tokens{};
    int k = 1;
    for (char ch : text) {
        if (ch == ' ') {
            ++k;  // two spaces in a row leave an empty token between them
        } else if (tokens[static_cast<std::size_t>(k)].size() < max_token) {
            tokens[static_cast<std::size_t>(k)].push_back(ch);
        }
        if (k > token_slots) break;
    }
    return tokens;
}

}  // namespace vx

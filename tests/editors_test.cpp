// The editor files in editors/: they are well-formed, know every keyword, and their patterns
// read what --check really prints.
#include <gtest/gtest.h>

// g++ 12 with the sanitizers falsely reports std::regex's own states as maybe uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "fakes/temp_dir.h"
#include "lang/keywords.h"

namespace vx {
namespace {

using nlohmann::json;

const std::string editors = VARKONIX_SOURCE_DIR "/editors";

// A file that cannot be opened gives an empty string, not an exception. For JSON files the parser
// then throws on the empty text.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

json read_json(const std::string& path) {
    return json::parse(read_file(path));  // throws on a file that is not JSON
}

// What --check says of a file with an error and warnings, line by line.
std::vector<std::string> check_output() {
    // Lives until the function returns, so the files are still there while the command runs.
    fake::TempDir dir;
    // One line each for a stray semicolon, a doubled space, a label and a RETURN. The matcher test
    // below expects one message for each of them, and only the second line to be an error.
    dir.write("Mixed.VX", "MOVE 50;\nMOVE  5\n:3\nRETURN\n");
    // The first line draws a warning and the third, which names no file written here, an error.
    // The second brings in Mixed.VX.
    dir.write("two.cfg", "-R70000\nMixed\nGone\n");
    // Running inside the directory keeps the reported names short, without the temporary path, so
    // they can be compared as plain text. Standard error is merged in, so messages are caught on
    // either stream.
    const fake::CommandResult r =
        fake::run_command("cd " + dir.path() + " && " VARKONIX_BINARY " --check two.cfg 2>&1");
    std::vector<std::string> lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(Editors, TheVsCodeFilesAreJsonAndTheGrammarKnowsEveryKeyword) {
    const json package = read_json(editors + "/vscode/package.json");
    read_json(editors + "/vscode/language-configuration.json");
    // The grammar's path is taken from the package file, so a grammar that was moved without
    // updating its entry fails here.
    const json grammar = read_json(
        editors + "/vscode/" + package["contributes"]["grammars"][0]["path"].get<std::string>());
    EXPECT_EQ(grammar["scopeName"], package["contributes"]["grammars"][0]["scopeName"]);
    // The newline between patterns keeps a keyword from being found across the end of one and the
    // start of the next.
    std::string rules;
    for (const json& pattern : grammar["patterns"])
        rules += pattern["match"].get<std::string>() + "\n";
    // Actions have the opcodes 1 to 26 and conditions 101 to 124. A new keyword beyond these
    // ranges is not looked for until the bounds are raised.
    for (int opcode = 1; opcode <= 26; ++opcode) {
        EXPECT_NE(rules.find(std::string(action_of(opcode)->text)), std::string::npos)
            << action_of(opcode)->text;
    }
    for (int opcode = 101; opcode <= 124; ++opcode) {
        EXPECT_NE(rules.find(std::string(condition_of(opcode)->text)), std::string::npos)
            << condition_of(opcode)->text;
    }
}

TEST(Editors, TheProblemMatcherReadsCheckOutput) {
    // The expression and its group numbers both come from the package file, so the groups may be
    // reordered there as long as the numbers follow.
    const json matcher =
        read_json(editors + "/vscode/package.json")["contributes"]["problemMatchers"][0];
    const json& pattern = matcher["pattern"];
    const std::regex line(pattern["regexp"].get<std::string>());
    const std::vector<std::string> output = check_output();
    // Stops here on a wrong count and prints what the program said, which tells more than the
    // comparisons further down.
    ASSERT_EQ(output.size(), 6u) << testing::PrintToString(output);
    std::vector<std::string> read;
    for (const std::string& text : output) {
        std::smatch m;
        // The whole line must match, so text left over at either end is a failure.
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        read.push_back(
            m[pattern["file"].get<int>()].str() + " " + m[pattern["line"].get<int>()].str() + " " +
            m[pattern["column"].get<int>()].str() + " " + m[pattern["severity"].get<int>()].str());
        // The message is what follows the second colon and space: the first ends the place, the
        // second ends the severity. In "a.VX:1:6: warning: text" that leaves "text".
        EXPECT_EQ(m[pattern["message"].get<int>()].str(),
                  text.substr(text.find(": ", text.find(": ") + 1) + 2));
    }
    // The order counts too: the messages about the list file come before those about the program
    // it names.
    EXPECT_EQ(read, (std::vector<std::string>{"two.cfg 1 1 warning", "two.cfg 3 1 error",
                                              "Mixed.VX 1 6 warning", "Mixed.VX 2 6 error",
                                              "Mixed.VX 3 1 warning", "Mixed.VX 4 1 warning"}));
}

// Vim's errorformat, turned into a regular expression: %f the file, %l the line, %c the
// column, %t the type's letter, %m the message; "\ " a space.
std::regex errorformat_regex(std::string format) {
    std::string regex;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '\\' && i + 1 < format.size()) {
            // An escaped space becomes a plain one, while other escaped characters keep their
            // backslash and so stay literal in the expression.
            regex += format[++i] == ' ' ? std::string(" ") : "\\" + std::string(1, format[i]);
        } else if (format[i] == '%' && i + 1 < format.size()) {
            const char code = format[++i];
            // The file name is matched as short as possible, so it ends at the first place where
            // the rest of the format fits.
            regex += code == 'f'                  ? "(.+?)"
                     : code == 'l' || code == 'c' ? "(\\d+)"
                     : code == 't'                ? "(.)"
                                                  : "(.*)";
        } else {
            regex += format[i];
        }
    }
    return std::regex(regex);
}

TEST(Editors, TheVimErrorformatReadsCheckOutput) {
    const std::string compiler = read_file(editors + "/vim/compiler/varkonix.vim");
    const std::string key = "CompilerSet errorformat=";
    const std::size_t at = compiler.find(key);
    ASSERT_NE(at, std::string::npos);
    // The value runs from behind the equals sign to the end of that line.
    const std::string value =
        compiler.substr(at + key.size(), compiler.find('\n', at) - at - key.size());
    std::vector<std::regex> formats;
    std::size_t start = 0;
    // Commas separate the alternative formats. The loop takes the parts that end in a comma, and
    // the last part, which has none, is added after it.
    for (std::size_t comma; (comma = value.find(',', start)) != std::string::npos;
         start = comma + 1)
        formats.push_back(errorformat_regex(value.substr(start, comma - start)));
    formats.push_back(errorformat_regex(value.substr(start)));
    for (const std::string& text : check_output()) {
        bool matched = false;
        for (const std::regex& format : formats) {
            std::smatch m;
            // Formats are tried in their listed order and the first that matches the whole line is
            // used, so a broad format placed early hides the ones after it.
            if (!std::regex_match(text, m, format)) continue;
            matched = true;
            // The type letter is the first of error or warning.
            EXPECT_EQ(m[4].str(), text.find(": error: ") != std::string::npos ? "e" : "w") << text;
            // The checks read groups 1 to 4 by number, so a format must name file, line, column
            // and type in that order.
            EXPECT_EQ(m[1].str() + ":" + m[2].str() + ":" + m[3].str(),
                      text.substr(0, text.find(": ")))
                << text;
            break;
        }
        EXPECT_TRUE(matched) << text;
    }
}

// The extension's client, run by Node.js against the real server (when Node.js is there).
TEST(Editors, TheVsCodeClientTalksToTheServer) {
    if (fake::run_command("node --version >/dev/null 2>&1").status != 0) {
        GTEST_SKIP() << "no node";
    }
    const fake::CommandResult r = fake::run_command(
        "node " + editors + "/vscode/test/client_test.js " VARKONIX_BINARY " 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    // Both streams are captured and compared exactly, so even a harmless notice printed by the
    // script fails the test.
    EXPECT_EQ(r.output, "ok\n");
}

}  // namespace
}  // namespace vx

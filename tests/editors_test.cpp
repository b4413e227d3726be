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
    fake::TempDir dir;
    // é: two bytes, one character, as editors count columns.
    dir.write("Mixed.VX", "MOVE 50;\nMOVE  5\n:3\nRETURN\nMOVE \xC3\xA9 FIRE\n");
    dir.write("two.cfg", "-R70000\nMixed\nGone\n");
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
    const json matcher =
        read_json(editors + "/vscode/package.json")["contributes"]["problemMatchers"][0];
    const json& pattern = matcher["pattern"];
    const std::regex line(pattern["regexp"].get<std::string>());
    const std::vector<std::string> output = check_output();
    ASSERT_EQ(output.size(), 8u) << testing::PrintToString(output);
    std::vector<std::string> read;
    for (const std::string& text : output) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        read.push_back(
            m[pattern["file"].get<int>()].str() + " " + m[pattern["line"].get<int>()].str() + " " +
            m[pattern["column"].get<int>()].str() + " " + m[pattern["severity"].get<int>()].str());
        EXPECT_EQ(m[pattern["message"].get<int>()].str(),
                  text.substr(text.find(": ", text.find(": ") + 1) + 2));
    }
    EXPECT_EQ(read, (std::vector<std::string>{"two.cfg 1 1 warning", "two.cfg 3 1 error",
                                              "Mixed.VX 1 6 warning", "Mixed.VX 2 6 error",
                                              "Mixed.VX 3 1 warning", "Mixed.VX 4 1 warning",
                                              "Mixed.VX 5 6 warning", "Mixed.VX 5 8 warning"}));
    // Relative names from the workspace folder, absolute ones as they are.
    EXPECT_EQ(matcher["fileLocation"], json({"autoDetect", "${workspaceFolder}"}));
}

// Vim's errorformat, turned into a regular expression: %f the file, %l the line, %c the
// column in bytes, %v the column as shown, %t the type's letter, %m the message; "\ " a space.
std::regex errorformat_regex(std::string format) {
    std::string regex;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '\\' && i + 1 < format.size()) {
            regex += format[++i] == ' ' ? std::string(" ") : "\\" + std::string(1, format[i]);
        } else if (format[i] == '%' && i + 1 < format.size()) {
            const char code = format[++i];
            regex += code == 'f'                                 ? "(.+?)"
                     : code == 'l' || code == 'c' || code == 'v' ? "(\\d+)"
                     : code == 't'                               ? "(.)"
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

// Vim reads the columns of --check as shown on screen (%v), where é takes one: not as bytes.
TEST(Editors, TheVimErrorformatReadsColumnsAsShown) {
    const std::string compiler = read_file(editors + "/vim/compiler/varkonix.vim");
    const std::string line = compiler.substr(compiler.find("CompilerSet errorformat="));
    EXPECT_EQ(line.substr(0, line.find('\n')).find("%c"), std::string::npos);
}

// The syntax group Vim gives each character of `line` with the kit's syntax file, one letter a
// character: N a number, C a condition, A an action, V a variable or assignment, I IF or AND,
// - nothing.
std::string vim_colours(const std::string& line) {
    fake::TempDir dir;
    dir.write("S.VX", line + "\n");
    dir.write("colours.vim", R"(
let s:letters = {'varkonixNumber': 'N', 'varkonixCondition': 'C', 'varkonixAction': 'A',
      \ 'varkonixVariable': 'V', 'varkonixAssignment': 'V', 'varkonixConditional': 'I'}
let s:names = map(range(1, col([1, '$']) - 1), 'synIDattr(synID(1, v:val, 1), "name")')
call writefile([join(map(s:names, 'get(s:letters, v:val, "-")'), '')], 'colours')
qa!
)");
    const fake::CommandResult r = fake::run_command(
        "cd " + dir.path() + " && vim -N -u NONE -i NONE -es -c 'set rtp^=" + editors +
        "/vim' -c 'syntax on' -c 'filetype on' -c 'edit S.VX' -S colours.vim 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    std::string colours = read_file(dir.path() + "/colours");
    return colours.substr(0, colours.find('\n'));
}

TEST(Editors, VimColoursNumbersAfterSigns) {
    if (fake::run_command("vim --version >/dev/null 2>&1").status != 0) GTEST_SKIP() << "no vim";
    EXPECT_EQ(vim_colours("IF SCAN<1500 SHIFT 10"), "II-CCCCCNNNN-AAAAA-NN");
    EXPECT_EQ(vim_colours("IF ARMOR>50 MOVE -5"), "II-CCCCCCNN-AAAA-NN");
    EXPECT_EQ(vim_colours("A=5"), "VVN");
    EXPECT_EQ(vim_colours("IF A<B ADD A B $1F"), "II-VVV-AAA-V-V-NNN");
}

// vsce packs the extension as its users install it, asking nothing, and leaves the tests out.
TEST(Editors, TheVsCodeExtensionPackagesWithoutQuestions) {
    fake::TempDir dir;
    const std::string vsix = dir.path() + "/varkonix.vsix";
    const fake::CommandResult r =
        fake::run_command("cd " + editors + "/vscode && npm run --silent package -- --out " + vsix +
                          " </dev/null 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("continue?"), std::string::npos) << r.output;
    // The names in a zip file's directory are stored as they are.
    const std::string packed = read_file(vsix);
    for (const char* name :
         {"extension/extension.js", "extension/client.js", "extension/LICENSE.txt",
          "extension/syntaxes/varkonix.tmLanguage.json", "extension/package.json"})
        EXPECT_NE(packed.find(name), std::string::npos) << name;
    EXPECT_EQ(packed.find("extension/test/"), std::string::npos);
    EXPECT_EQ(packed.find("node_modules"), std::string::npos);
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

// The language server: its documents in-process, then a scripted client that drives
// build/varkonix --lsp through pipes as an editor does.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "lsp/document.h"
#include "lsp/framing.h"

namespace vx {
namespace {

using nlohmann::json;

TEST(LspDocument, HoverHelpsOnTheWordWhereItStands) {
    const lsp::Document doc(
        lsp::Kind::robot, "/r",
        ":1\nIF RANGE<50 RANGE 500\n; MOVE\n  ADD A S 1\nGOTO 1\nIF HIT AND RANGE<9 FIRE\n");
    struct Case {
        lsp::Place at;
        const char* starts;  // nullptr: no help
    };
    const Case cases[] = {
        {{1, 0}, "`IF c`"},
        {{1, 5}, "`RANGE<n`"},    // a condition after IF
        {{1, 13}, "`RANGE n`"},   // the action
        {{1, 19}, nullptr},       // a number
        {{2, 3}, nullptr},        // a comment
        {{3, 3}, "`ADD A B 3`"},  // after the spaces that indent it
        {{3, 8}, "`S`"},
        {{4, 5}, "label 1: on line 1; 1 jump names it"},
        {{0, 0}, "label 1: on line 1; 1 jump names it"},
        {{4, 4}, nullptr},       // the space between
        {{5, 11}, "`RANGE<n`"},  // a condition after AND
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = doc.hover(c.at);
        if (c.starts == nullptr) {
            EXPECT_FALSE(text) << c.at.line << ":" << c.at.column << " " << text.value_or("");
        } else {
            ASSERT_TRUE(text) << c.at.line << ":" << c.at.column;
            EXPECT_TRUE(text->starts_with(c.starts)) << *text;
        }
    }
}

// A jump goes to the first line of its label, as the game's does.
TEST(LspDocument, DefinitionAndReferencesOfLabels) {
    const lsp::Document doc(lsp::Kind::robot, "/r", ":2\nGOSUB 2\n:2\nIF ENEMY GOTO 2\nGOTO 3\n");
    const std::optional<lsp::Span> target = doc.definition({3, 14});
    ASSERT_TRUE(target);
    EXPECT_EQ(target->start.line, 0);
    EXPECT_FALSE(doc.definition({4, 5}));  // no label 3
    EXPECT_EQ(doc.references({0, 1}, false).size(), 2u);
    EXPECT_EQ(doc.references({1, 6}, true).size(), 4u);
    EXPECT_EQ(doc.labels().size(), 2u);
}

// What the compiler would read at the place: the words offered there, and what they replace.
TEST(LspDocument, CompletionOffersWhatTheCompilerReadsThere) {
    const lsp::Document doc(lsp::Kind::robot, "/r",
                            "A=1\n:7\nIF \nIF ENEMY \nGOTO \nSHIFT \nADD A \n; IF \nIF sc\n");
    struct Case {
        lsp::Place at;
        std::vector<std::string> offered;
        std::vector<std::string> not_offered;
        int start;
    };
    const Case cases[] = {
        {{0, 0}, {"MOVE", "IF", "KEEPSHIFT-ON", "ADD"}, {"AND", "ENEMY", "D"}, 0},
        {{2, 3}, {"SCAN<", "ENEMY", "NUMROBOTS="}, {"MOVE", "IF"}, 3},
        {{3, 9}, {"FIRE", "AND", "IF"}, {"ENEMY"}, 9},
        {{4, 5}, {"7", "D", "X"}, {"MOVE"}, 5},
        {{5, 6}, {"S", "H"}, {"7"}, 6},
        {{6, 6}, {"D", "Y"}, {"7"}, 6},
        {{7, 5}, {}, {"SCAN<", "MOVE"}, 0},
        {{8, 5}, {"scan<", "speed>"}, {"SCAN<", "MOVE"}, 3},  // in the case typed
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        for (const lsp::Completion& item : doc.completions(c.at)) {
            texts.push_back(item.text);
            EXPECT_EQ(item.start, c.start) << c.at.line << " " << item.text;
        }
        for (const std::string& word : c.offered)
            EXPECT_NE(std::find(texts.begin(), texts.end(), word), texts.end())
                << c.at.line << " " << word;
        for (const std::string& word : c.not_offered)
            EXPECT_EQ(std::find(texts.begin(), texts.end(), word), texts.end())
                << c.at.line << " " << word;
    }
    const std::vector<lsp::Completion> conditions = doc.completions({2, 3});
    const auto scan = std::find_if(conditions.begin(), conditions.end(),
                                   [](const lsp::Completion& c) { return c.text == "SCAN<"; });
    EXPECT_EQ(scan->detail, "`SCAN<n`, `SCAN>n`");
}

std::vector<std::string> edits_of(const std::vector<lsp::Edit>& edits) {
    std::vector<std::string> said;
    for (const lsp::Edit& e : edits) {
        said.push_back(std::to_string(e.span.start.line) + ":" +
                       std::to_string(e.span.start.column) + "-" + std::to_string(e.span.end.line) +
                       ":" + std::to_string(e.span.end.column) + " " + e.text);
    }
    return said;
}

// Only spacing that the game does not read changes.
TEST(LspDocument, FormattingSpacesAsTheSamplesDo) {
    const std::string long_line = "MOVE 5 ; " + std::string(250, 'x') + "  ";
    const lsp::Document doc(
        lsp::Kind::robot, "/r",
        "  MOVE 5  \n;  a comment  \nmove 5  10\nSUBTRACT A  5\nMOVE  5\n :1 \n" + long_line +
            "\nFIRE\n");
    EXPECT_EQ(edits_of(doc.formatting()),
              (std::vector<std::string>{"0:0-0:10 MOVE 5", "1:0-1:14 ;  a comment",
                                        "2:0-2:10 move 5 10", "5:0-5:4 :1"}));
    const lsp::Document config(lsp::Kind::configuration, "", "-R3 \n");
    EXPECT_TRUE(config.formatting().empty());
}

// A fix replaces the statement, leaving the spaces around it; on a line longer than the game
// reads, it would bring what the game drops into reach, so there is none.
TEST(LspDocument, QuickFixesReplaceTheStatement) {
    const lsp::Document doc(lsp::Kind::robot, "/r",
                            "  shiftt 10  \nSHIFTT 10 ; " + std::string(250, 'x') + "\nMOVE 5\n");
    const std::vector<lsp::Fix> fixes = doc.fixes(0, 2);
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].title, "Change to \"SHIFT 10\"");
    EXPECT_EQ(fixes[0].diagnostic->text, "\"SHIFTT\" reads as SHIFT");
    EXPECT_EQ(edits_of({fixes[0].edit}), std::vector<std::string>{"0:2-0:11 SHIFT 10"});
    EXPECT_TRUE(doc.fixes(1, 2).empty());
}

TEST(LspDocument, RenamingALabelRenumbersEveryJumpToIt) {
    const lsp::Document doc(lsp::Kind::robot, "/r",
                            ":7\nGOTO 7\nIF ENEMY GOSUB 7\n:8\nIF NOT ENEMY GOTO 7\nGOTO 8\n");
    const std::optional<lsp::Span> target = doc.rename_target({0, 1});
    ASSERT_TRUE(target);
    EXPECT_EQ(target->start.column, 1);
    EXPECT_EQ(target->end.column, 2);
    EXPECT_FALSE(doc.rename_target({1, 1}));  // GOTO itself
    const lsp::Document::Renaming r = doc.rename({1, 5}, "20");
    EXPECT_EQ(r.refusal, "");
    EXPECT_EQ(edits_of(r.edits), (std::vector<std::string>{"0:0-0:2 :20", "1:5-1:6 20",
                                                           "2:15-2:16 20", "4:18-4:19 20"}));
    EXPECT_EQ(doc.rename({1, 5}, "8").refusal, "label 8 is already on line 4");
    EXPECT_EQ(doc.rename({1, 5}, "31768").refusal,
              "\"31768\" is no label number that works: they are 0..31767");
    EXPECT_EQ(doc.rename({1, 5}, "-1").refusal,
              "\"-1\" is no label number that works: they are 0..31767");
    const lsp::Document with_text(lsp::Kind::robot, "/r", ":7 loop\nGOTO 0\n");
    EXPECT_EQ(with_text.rename({1, 5}, "9").refusal,
              "line 1 has text after its label's number, and the game reads it as label 0: write "
              "the number alone first");
    const lsp::Document by_variable(lsp::Kind::robot, "/r", ":7\nA=7\nGOTO A\nGOTO 7\n");
    EXPECT_EQ(by_variable.rename({3, 5}, "9").refusal,
              "line 3 jumps to a label held in a variable, which the new number would not follow: "
              "renumber by hand");
}

TEST(LspDocument, SymbolsSpanEachLabelsBlockAndFoldsGatherComments) {
    const lsp::Document doc(lsp::Kind::robot, "/r", "; a\n; b\n:1\nMOVE 5\n\n:2\nFIRE\nGOTO 1\n");
    std::vector<std::string> blocks;
    for (const lsp::Block& b : doc.blocks()) {
        blocks.push_back(std::to_string(b.label.label) + " " + std::to_string(b.span.start.line) +
                         ":" + std::to_string(b.span.start.column) + "-" +
                         std::to_string(b.span.end.line) + ":" + std::to_string(b.span.end.column));
    }
    EXPECT_EQ(blocks, (std::vector<std::string>{"1 2:0-3:6", "2 5:0-7:6"}));
    std::vector<std::string> folds;
    for (const lsp::Fold& f : doc.folds())
        folds.push_back(std::to_string(f.first) + "-" + std::to_string(f.last) +
                        (f.comment ? " comment" : ""));
    EXPECT_EQ(folds, (std::vector<std::string>{"2-3", "5-7", "0-1 comment"}));
}

TEST(LspDocument, HoverOnAMisspeltKeywordSaysWhatItReadsAs) {
    const lsp::Document doc(lsp::Kind::robot, "/r", "MOVEE 50\n");
    EXPECT_EQ(
        doc.hover({0, 2}).value_or(""),
        "\"MOVEE\" reads as MOVE\n\n`MOVE n`\n\nwanted speed, 0..100 (100 is 7 units a tick); "
        "the speed changes by 5 a tick");
}

TEST(LspFraming, ColumnsInUtf16UnitsAndBytes) {
    const std::string line = "A=1 ; \xC3\xA9\xF0\x9F\x98\x80x";  // e-acute, an emoji, x
    EXPECT_EQ(lsp::utf16_column(line, 6), 6);
    EXPECT_EQ(lsp::utf16_column(line, 8), 7);
    EXPECT_EQ(lsp::utf16_column(line, 12), 9);
    EXPECT_EQ(lsp::utf8_column(line, 9), 12);
    EXPECT_EQ(lsp::utf8_column(line, 7), 8);
    EXPECT_EQ(lsp::utf8_column(line, 99), static_cast<int>(line.size()));
}

std::string framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string nested(int depth) {
    return "{\"a\":" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}";
}

// A frame that is too long or too deep is refused and skipped, and the next one is read; the
// memory taken follows the bytes that came, not the length a header claims.
TEST(LspFraming, RefusesFramesTooLongOrTooDeepAndReadsOn) {
    const std::string next = framed("{}");
    struct Case {
        std::string input;
        std::string refusal;  // empty: the body is read
    };
    const std::string too_long = "a message of 16777217 bytes is longer than 16777216 bytes";
    const std::string too_deep = "a message nests deeper than 64 levels";
    const Case cases[] = {
        {framed(std::string(lsp::max_body_bytes + 1, ' ')), too_long},
        {framed(std::string(lsp::max_body_bytes, ' ')), ""},
        {framed(nested(100'000)), too_deep},
        {framed(nested(63)), ""},  // 64 levels with the object around it
        {framed(nested(64)), too_deep},
        {framed("]]]]]" + nested(64)), too_deep},  // closers before do not make room
        {framed("[\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\\\"\"]"), ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input + next);
        const std::optional<lsp::Frame> frame = lsp::read_message(in);
        ASSERT_TRUE(frame) << c.input.substr(0, 40);
        EXPECT_EQ(frame->refusal, c.refusal) << c.input.substr(0, 40);
        if (c.refusal.empty()) {
            EXPECT_EQ(framed(frame->body), c.input);
        }
        const std::optional<lsp::Frame> after = lsp::read_message(in);
        ASSERT_TRUE(after) << c.input.substr(0, 40);
        EXPECT_EQ(after->body, "{}");
    }
    // Lengths that no input holds: refused at once, with nothing allocated for them.
    for (const std::string length :
         {"18446744073709551615", "99999999999999999999999", "100000000000", "3000000000"}) {
        std::istringstream in("Content-Length: " + length + "\r\n\r\n{}");
        const std::optional<lsp::Frame> frame = lsp::read_message(in);
        ASSERT_TRUE(frame) << length;
        EXPECT_TRUE(frame->refusal.starts_with("a message of ")) << frame->refusal;
        EXPECT_FALSE(lsp::read_message(in)) << length;
    }
    // A header line without an end, or a body cut short, ends the input.
    for (const std::string& input :
         {"Content-Length: 2" + std::string(20'000'000, ' '),
          std::string("Content-Length: 9\r\n\r\n{}"), std::string("Content-Length: x\r\n\r\n{}")}) {
        std::istringstream in(input);
        EXPECT_FALSE(lsp::read_message(in)) << input.substr(0, 30);
    }
}

// varkonix --lsp on the other end of two pipes.
class LspClient {
  public:
    LspClient() {
        int to[2];
        int from[2];
        if (pipe(to) != 0 || pipe(from) != 0) ADD_FAILURE() << "pipe";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to[0], STDIN_FILENO);
            dup2(from[1], STDOUT_FILENO);
            for (int fd : {to[0], to[1], from[0], from[1]})
                close(fd);
            execl(VARKONIX_BINARY, "varkonix", "--lsp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to[0]);
        close(from[1]);
        to_server_ = to[1];
        from_server_ = from[0];
    }
    ~LspClient() {
        if (to_server_ >= 0) close(to_server_);
        close(from_server_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void send(const json& message) { send_text(message.dump()); }
    void send_text(const std::string& body) { send_raw(framed(body)); }
    void send_raw(const std::string& bytes) {
        ASSERT_EQ(write(to_server_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void request(int id, const std::string& method, const json& params) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    }
    void notify(const std::string& method, const json& params) {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }

    // The next message from the server; null when none comes.
    json receive() {
        for (;;) {
            const std::size_t end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1));
                if (buffer_.size() >= end + 4 + length) {
                    const json message = json::parse(buffer_.substr(end + 4, length));
                    buffer_.erase(0, end + 4 + length);
                    return message;
                }
            }
            // A safety net against a server that never answers, not a measure of speed.
            pollfd p{from_server_, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) return nullptr;
            char chunk[4096];
            const ssize_t got = read(from_server_, chunk, sizeof chunk);
            if (got <= 0) return nullptr;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // The exit status, once standard input is closed.
    int finish() {
        close(to_server_);
        to_server_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int to_server_ = -1;
    int from_server_ = -1;
    std::string buffer_;
};

std::vector<std::string> messages_of(const json& published) {
    std::vector<std::string> found;
    for (const json& d : published["params"]["diagnostics"]) {
        found.push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
                        std::to_string(d["range"]["start"]["character"].get<int>()) + " " +
                        std::to_string(d["severity"].get<int>()) + " " +
                        d["message"].get<std::string>());
    }
    return found;
}

TEST(LspServer, ChecksADocumentOnOpenAndChangeAndAnswersHoverAndDefinition) {
    LspClient client;
    client.request(1, "initialize", {{"processId", nullptr}, {"capabilities", json::object()}});
    const json init = client.receive();
    EXPECT_EQ(init["id"], 1);
    EXPECT_EQ(init["result"]["capabilities"]["textDocumentSync"]["change"], 1);
    EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], "utf-16");
    client.notify("initialized", json::object());

    const std::string uri = "file:///tmp/varkonix%20lsp/Bad.VX";
    client.notify("textDocument/didOpen",
                  {{"textDocument",
                    {{"uri", uri},
                     {"languageId", "varkonix"},
                     {"version", 1},
                     {"text", ":1\r\nMOVE 50;\r\nFIRE IF ENEMY\r\nIF X<5\r\nGOTO 1\r\n"}}}});
    const json opened = client.receive();
    EXPECT_EQ(opened["method"], "textDocument/publishDiagnostics");
    EXPECT_EQ(opened["params"]["uri"], uri);
    EXPECT_EQ(opened["params"]["version"], 1);
    EXPECT_EQ(messages_of(opened),
              (std::vector<std::string>{
                  "1:5 2 \"50;\" is not a number and reads as 0: the game runs MOVE 0",
                  "2:5 2 \"IF ENEMY\" after the action is never read, so FIRE runs every time: "
                  "conditions go before the action (IF ENEMY FIRE)",
                  "3:0 1 \"IF X<5\" has conditions but no action after them"}));

    client.notify("textDocument/didChange",
                  {{"textDocument", {{"uri", uri}, {"version", 2}}},
                   {"contentChanges", {{{"text", ":1\nMOVE 50\nIF ENEMY FIRE\nGOTO 1\n"}}}}});
    const json changed = client.receive();
    EXPECT_EQ(changed["params"]["version"], 2);
    EXPECT_EQ(messages_of(changed), std::vector<std::string>{});

    client.request(
        2, "textDocument/hover",
        {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 2}, {"character", 4}}}});
    const json hover = client.receive();
    EXPECT_EQ(hover["id"], 2);
    EXPECT_EQ(hover["result"]["contents"]["kind"], "markdown");
    EXPECT_EQ(hover["result"]["contents"]["value"],
              "`ENEMY`\n\na live robot is inside the scan arc and within RANGE");

    client.request(
        3, "textDocument/definition",
        {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 3}, {"character", 5}}}});
    const json definition = client.receive();
    EXPECT_EQ(definition["result"]["uri"], uri);
    EXPECT_EQ(definition["result"]["range"]["start"], json({{"line", 0}, {"character", 0}}));
    EXPECT_EQ(definition["result"]["range"]["end"], json({{"line", 0}, {"character", 2}}));

    client.request(4, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}});
    const json symbols = client.receive();
    ASSERT_EQ(symbols["result"].size(), 1u);
    EXPECT_EQ(symbols["result"][0]["name"], "label 1");

    // A name that is not quite a URI is checked all the same.
    client.notify(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", "file:///tmp/100%zz.VX"}, {"version", 1}, {"text", "FIRE IF HIT\n"}}}});
    EXPECT_EQ(messages_of(client.receive()).size(), 1u);

    client.request(5, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(client.receive()["error"]["code"], -32601);

    client.request(6, "shutdown", nullptr);
    EXPECT_EQ(client.receive(), json({{"jsonrpc", "2.0"}, {"id", 6}, {"result", nullptr}}));
    client.notify("exit", nullptr);
    EXPECT_EQ(client.finish(), 0);
}

json open_document(LspClient& client, const std::string& uri, const std::string& language,
                   const std::string& text) {
    client.notify("textDocument/didOpen",
                  {{"textDocument",
                    {{"uri", uri}, {"languageId", language}, {"version", 1}, {"text", text}}}});
    return client.receive();
}

// The editor's language decides what a document is; its path only when the language is none
// of ours.
TEST(LspServer, TheLanguageDecidesRobotOrConfiguration) {
    LspClient client;
    client.request(1, "initialize", {{"capabilities", json::object()}});
    client.receive();
    const std::vector<std::string> robot_said = {
        "0:5 2 \"50;\" is not a number and reads as 0: the game runs MOVE 0"};
    EXPECT_EQ(messages_of(open_document(client, "git:/tmp/x/Bad.VX?%7B%22ref%22%7D", "varkonix",
                                        "MOVE 50;\n")),
              robot_said);
    EXPECT_EQ(messages_of(open_document(client, "untitled:Untitled-1", "varkonix", "MOVE 50;\n")),
              robot_said);
    EXPECT_EQ(messages_of(open_document(client, "git:/tmp/x/Bad.VX?%7B%7D", "", "MOVE 50;\n")),
              robot_said);
    // A configuration that is no file: its robots are not looked for.
    EXPECT_EQ(messages_of(open_document(client, "untitled:Untitled-2", "varkonix-config",
                                        "-X\nSniper\nRammer\n")),
              std::vector<std::string>{"0:0 2 \"-X\" matches no option and is ignored"});
    EXPECT_EQ(messages_of(open_document(client, "file:///nowhere/Odd.VX", "varkonix-config",
                                        "MOVE 50;\nFIRE\n")),
              (std::vector<std::string>{
                  "0:0 1 robot file MOVE 50;.VX not found: no such file in /nowhere",
                  "1:0 1 robot file FIRE.VX not found: no such file in /nowhere"}));
}

// Completion, quick fixes, formatting, renaming and folding as an editor asks for them.
TEST(LspServer, EditsComeInTheEditorsColumns) {
    LspClient client;
    client.request(1, "initialize", {{"capabilities", json::object()}});
    const json init = client.receive();
    EXPECT_EQ(init["result"]["capabilities"]["renameProvider"]["prepareProvider"], true);
    const std::string uri = "file:///tmp/Edits.VX";
    open_document(client, uri, "varkonix", "; a\n:1\nSHIFTT 10\n  FIRE IF ENEMY\nGOTO 1\n");
    client.request(
        2, "textDocument/codeAction",
        {{"textDocument", {{"uri", uri}}},
         {"range",
          {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 0}}}}},
         {"context", {{"diagnostics", json::array()}}}});
    const json actions = client.receive()["result"];
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]["title"], "Change to \"SHIFT 10\"");
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    EXPECT_EQ(actions[0]["diagnostics"][0]["message"], "\"SHIFTT\" reads as SHIFT");
    EXPECT_EQ(actions[1]["edit"]["changes"][uri][0],
              json({{"range",
                     {{"start", {{"line", 3}, {"character", 2}}},
                      {"end", {{"line", 3}, {"character", 15}}}}},
                    {"newText", "IF ENEMY FIRE"}}));

    client.request(
        3, "textDocument/completion",
        {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 4}, {"character", 5}}}});
    const json items = client.receive()["result"]["items"];
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0]["label"], "1");
    EXPECT_EQ(items[0]["textEdit"]["range"]["start"]["character"], 5);

    client.request(4, "textDocument/formatting", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(client.receive()["result"],
              json::array({{{"range",
                             {{"start", {{"line", 3}, {"character", 0}}},
                              {"end", {{"line", 3}, {"character", 15}}}}},
                            {"newText", "FIRE IF ENEMY"}}}));

    client.request(5, "textDocument/rename",
                   {{"textDocument", {{"uri", uri}}},
                    {"position", {{"line", 4}, {"character", 5}}},
                    {"newName", "x"}});
    EXPECT_EQ(client.receive()["error"]["code"], -32803);
    client.request(6, "textDocument/rename",
                   {{"textDocument", {{"uri", uri}}},
                    {"position", {{"line", 1}, {"character", 1}}},
                    {"newName", "5"}});
    EXPECT_EQ(client.receive()["result"]["changes"][uri].size(), 2u);

    client.request(7, "textDocument/foldingRange", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(client.receive()["result"], json::array({{{"startLine", 1}, {"endLine", 4}}}));
    client.request(8, "shutdown", nullptr);
    client.receive();
    client.notify("exit", nullptr);
    EXPECT_EQ(client.finish(), 0);
}

TEST(LspServer, RefusesRequestsBeforeInitializeAndEndsOneWithoutShutdown) {
    LspClient client;
    client.request(1, "textDocument/hover", json::object());
    EXPECT_EQ(client.receive()["error"]["code"], -32002);
    // Broken text, and a number beyond a double, are refused alike.
    for (const char* body : {"{not json", R"({"jsonrpc":"2.0","id":1e400})"}) {
        client.send_text(body);
        EXPECT_EQ(client.receive()["error"]["code"], -32700) << body;
    }
    client.notify("exit", nullptr);
    EXPECT_EQ(client.finish(), 1);
}

// Hostile frames are answered with an error and the server goes on serving.
TEST(LspServer, AnswersFramesTooLongOrTooDeepWithAnErrorAndServesOn) {
    LspClient client;
    client.send_text(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)" +
                     nested(100'000) + "}");
    client.send_text(std::string(lsp::max_body_bytes + 1, ' '));
    for (const char* refusal :
         {"a message nests deeper than 64 levels", "a message of 16777217 bytes is longer"}) {
        const json answer = client.receive();
        EXPECT_EQ(answer["id"], nullptr);
        EXPECT_EQ(answer["error"]["code"], -32600);
        EXPECT_TRUE(answer["error"]["message"].get<std::string>().starts_with(refusal)) << answer;
    }
    client.request(2, "initialize", {{"capabilities", json::object()}});
    EXPECT_EQ(client.receive()["id"], 2);
    client.send_raw("Content-Length: 18446744073709551615\r\n\r\n{}");
    EXPECT_EQ(client.finish(), 1);  // the input ended inside the frame that claimed it all
}

}  // namespace
}  // namespace vx

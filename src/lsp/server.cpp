#include "lsp/server.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "driver/check.h"
#include "lsp/document.h"
#include "lsp/framing.h"

namespace vx {

namespace {

using lsp::Document;
using lsp::Place;
using lsp::Span;
using nlohmann::json;

// JSON-RPC's and the protocol's error codes.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int server_not_initialized = -32002;

constexpr int request_failed = -32803;

constexpr int full_sync = 1;
constexpr int severity_error = 1;
constexpr int severity_warning = 2;
constexpr int symbol_function = 12;

// The protocol's CompletionItemKind for each kind of word.
int completion_kind(lsp::CompletionKind kind) {
    switch (kind) {
        case lsp::CompletionKind::keyword:
            return 14;
        case lsp::CompletionKind::condition:
            return 24;  // operator
        case lsp::CompletionKind::variable:
            return 6;
        case lsp::CompletionKind::label:
            return 18;  // reference
    }
    return 1;
}

class RequestError : public std::runtime_error {
  public:
    RequestError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A URI's path, decoded: file:///a%20b/R.VX is /a b/R.VX, git:/a/R.VX?{...} is /a/R.VX. A "%"
// not followed by two hexadecimal digits stays as it is.
std::string path_of(const std::string& uri) {
    std::string path = uri;
    if (uri.starts_with("file://")) {
        path = uri.substr(7);
    } else {
        const std::size_t colon = uri.find(':');
        if (colon != std::string::npos && uri.find('/') > colon) path = uri.substr(colon + 1);
        path = path.substr(0, path.find_first_of("?#"));
    }
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const int high = path[i] == '%' && i + 2 < path.size() ? hex_digit(path[i + 1]) : -1;
        const int low = high >= 0 ? hex_digit(path[i + 2]) : -1;
        if (low < 0) {
            decoded.push_back(path[i]);
            continue;
        }
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return decoded;
}

// What a document is: the editor's language first (a robot shown in a diff, or not yet saved,
// has no .VX path), the path's extension when the language is none of ours.
lsp::Kind kind_of(const std::string& language, const std::string& path) {
    if (language == "varkonix") return lsp::Kind::robot;
    if (language == "varkonix-config") return lsp::Kind::configuration;
    return is_robot_file(path) ? lsp::Kind::robot : lsp::Kind::configuration;
}

// Where a configuration's robots are looked for: beside it, when it is a file.
std::string folder_of(const std::string& uri) {
    if (!uri.starts_with("file://")) return {};
    return std::filesystem::path(path_of(uri)).parent_path().string();
}

class Server {
  public:
    Server(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    int run() {
        while (!exited_) {
            const std::optional<lsp::Frame> frame = lsp::read_message(in_);
            if (!frame) return 1;  // the client went away without a word
            if (frame->refusal.empty()) {
                handle(frame->body);
            } else {
                reply_error(nullptr, invalid_request, frame->refusal);
            }
        }
        return shut_down_ ? 0 : 1;
    }

  private:
    void handle(const std::string& body) {
        json message;
        try {
            message = json::parse(body);
        } catch (const json::exception& e) {
            // Broken text, or a number beyond what a double holds (1e400).
            reply_error(nullptr, parse_error, e.what());
            return;
        }
        if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
            if (message.is_object() && message.contains("id")) {
                reply_error(message["id"], invalid_request, "no method");
            }
            return;  // a response to nothing we asked, or nonsense: nothing to answer
        }
        const std::string method = message["method"];
        const json params = message.value("params", json::object());
        const bool request = message.contains("id");
        try {
            if (request) {
                reply(message["id"], answer(method, params));
            } else {
                notice(method, params);
            }
        } catch (const RequestError& e) {
            if (request) reply_error(message["id"], e.code(), e.what());
        } catch (const json::exception& e) {
            if (request) reply_error(message["id"], invalid_params, e.what());
        }
    }

    json answer(const std::string& method, const json& params) {
        if (method == "initialize") {
            initialized_ = true;
            return initialize(params);
        }
        if (!initialized_) throw RequestError(server_not_initialized, "initialize first");
        if (shut_down_) throw RequestError(invalid_request, "the server is shut down");
        if (method == "shutdown") {
            shut_down_ = true;
            return nullptr;
        }
        if (method == "textDocument/hover") return hover(params);
        if (method == "textDocument/definition") return definition(params);
        if (method == "textDocument/references") return references(params);
        if (method == "textDocument/documentSymbol") return symbols(params);
        if (method == "textDocument/completion") return completion(params);
        if (method == "textDocument/codeAction") return code_actions(params);
        if (method == "textDocument/formatting") return formatting(params);
        if (method == "textDocument/prepareRename") return prepare_rename(params);
        if (method == "textDocument/rename") return rename(params);
        if (method == "textDocument/foldingRange") return folding(params);
        throw RequestError(method_not_found, "no such method: " + method);
    }

    void notice(const std::string& method, const json& params) {
        if (method == "exit") {
            exited_ = true;
            return;
        }
        if (!initialized_ || shut_down_) return;
        if (method == "textDocument/didOpen") {
            const json& doc = params.at("textDocument");
            languages_[doc.at("uri")] = doc.value("languageId", "");
            open(doc.at("uri"), doc.at("text"), doc.value("version", 0));
        } else if (method == "textDocument/didChange") {
            const json& doc = params.at("textDocument");
            const json& changes = params.at("contentChanges");
            // Full sync: the last change holds the whole text.
            if (!changes.empty())
                open(doc.at("uri"), changes.back().at("text"), doc.value("version", 0));
        } else if (method == "textDocument/didClose") {
            const std::string uri = params.at("textDocument").at("uri");
            documents_.erase(uri);
            languages_.erase(uri);
            publish(uri, json::array(), std::nullopt);
        }
    }

    json initialize(const json& params) {
        // Columns in bytes when the client can take them; otherwise in UTF-16 units, the
        // protocol's default.
        const json encodings = params.value("capabilities", json::object())
                                   .value("general", json::object())
                                   .value("positionEncodings", json::array());
        utf8_ = std::find(encodings.begin(), encodings.end(), "utf-8") != encodings.end();
        return {{"capabilities",
                 {{"positionEncoding", utf8_ ? "utf-8" : "utf-16"},
                  {"textDocumentSync", {{"openClose", true}, {"change", full_sync}}},
                  {"hoverProvider", true},
                  {"definitionProvider", true},
                  {"referencesProvider", true},
                  {"documentSymbolProvider", true},
                  {"completionProvider", {{"triggerCharacters", json::array()}}},
                  {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
                  {"documentFormattingProvider", true},
                  {"renameProvider", {{"prepareProvider", true}}},
                  {"foldingRangeProvider", true}}},
                {"serverInfo", {{"name", "varkonix"}}}};
    }

    void open(const std::string& uri, const std::string& text, int version) {
        const lsp::Kind kind = kind_of(languages_[uri], path_of(uri));
        const auto [at, inserted] =
            documents_.insert_or_assign(uri, Document(kind, folder_of(uri), text));
        const Document& doc = at->second;
        json diagnostics = json::array();
        for (const Diagnostic& d : doc.diagnostics())
            diagnostics.push_back(diagnostic(doc, d));
        publish(uri, diagnostics, version);
    }

    json diagnostic(const Document& doc, const Diagnostic& d) {
        return {{"range", range(doc, doc.span_of(d))},
                {"severity", d.severity == Severity::error ? severity_error : severity_warning},
                {"source", "varkonix"},
                {"code", std::string(d.rule)},
                {"message", d.text}};
    }

    void publish(const std::string& uri, const json& diagnostics, std::optional<int> version) {
        json params = {{"uri", uri}, {"diagnostics", diagnostics}};
        if (version) params["version"] = *version;
        send({{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", params}});
    }

    const Document& document(const json& params) {
        const std::string uri = params.at("textDocument").at("uri");
        const auto at = documents_.find(uri);
        if (at == documents_.end()) throw RequestError(invalid_params, "not open: " + uri);
        return at->second;
    }

    // The client's position as a place in bytes of the line.
    Place place(const Document& doc, const json& params) {
        const json& position = params.at("position");
        const int line = position.at("line");
        const int character = position.at("character");
        const auto& lines = doc.lines();
        if (utf8_ || line < 0 || line >= static_cast<int>(lines.size())) return {line, character};
        return {line, lsp::utf8_column(lines[static_cast<std::size_t>(line)], character)};
    }

    json position(const Document& doc, Place p) {
        const auto& lines = doc.lines();
        int character = p.column;
        if (!utf8_ && p.line >= 0 && p.line < static_cast<int>(lines.size())) {
            character = lsp::utf16_column(lines[static_cast<std::size_t>(p.line)], p.column);
        }
        return {{"line", p.line}, {"character", character}};
    }

    json range(const Document& doc, const Span& s) {
        return {{"start", position(doc, s.start)}, {"end", position(doc, s.end)}};
    }

    json hover(const json& params) {
        const Document& doc = document(params);
        const std::optional<std::string> text = doc.hover(place(doc, params));
        if (!text) return nullptr;
        return {{"contents", {{"kind", "markdown"}, {"value", *text}}}};
    }

    json definition(const json& params) {
        const Document& doc = document(params);
        const std::optional<Span> target = doc.definition(place(doc, params));
        if (!target) return nullptr;
        return {{"uri", params["textDocument"]["uri"]}, {"range", range(doc, *target)}};
    }

    json references(const json& params) {
        const Document& doc = document(params);
        const bool declaration =
            params.value("context", json::object()).value("includeDeclaration", false);
        json found = json::array();
        for (const Span& s : doc.references(place(doc, params), declaration)) {
            found.push_back({{"uri", params["textDocument"]["uri"]}, {"range", range(doc, s)}});
        }
        return found;
    }

    // Each label with the lines of its block, as an outline shows them.
    json symbols(const json& params) {
        const Document& doc = document(params);
        json found = json::array();
        for (const lsp::Block& b : doc.blocks()) {
            const LabelPlace& p = b.label;
            const Span s{{p.line - 1, p.column - 1}, {p.line - 1, p.column - 1 + p.length}};
            found.push_back({{"name", "label " + std::to_string(p.label)},
                             {"kind", symbol_function},
                             {"range", range(doc, b.span)},
                             {"selectionRange", range(doc, s)}});
        }
        return found;
    }

    json completion(const json& params) {
        const Document& doc = document(params);
        const Place at = place(doc, params);
        json items = json::array();
        for (const lsp::Completion& c : doc.completions(at)) {
            json item = {{"label", c.text},
                         {"kind", completion_kind(c.kind)},
                         {"textEdit",
                          {{"range", range(doc, {{at.line, c.start}, at})}, {"newText", c.text}}}};
            if (!c.detail.empty()) item["detail"] = c.detail;
            if (!c.documentation.empty()) {
                item["documentation"] = {{"kind", "markdown"}, {"value", c.documentation}};
            }
            items.push_back(item);
        }
        return {{"isIncomplete", false}, {"items", items}};
    }

    json edit_of(const Document& doc, const lsp::Edit& e) {
        return {{"range", range(doc, e.span)}, {"newText", e.text}};
    }

    // A quick fix for each diagnostic in the range whose message names its mend.
    json code_actions(const json& params) {
        const Document& doc = document(params);
        const std::string& uri = params["textDocument"]["uri"];
        const json& asked = params.at("range");
        json actions = json::array();
        for (const lsp::Fix& f :
             doc.fixes(asked.at("start").at("line"), asked.at("end").at("line"))) {
            const Diagnostic& d = *f.diagnostic;
            actions.push_back({{"title", f.title},
                               {"kind", "quickfix"},
                               {"isPreferred", true},
                               {"diagnostics", {diagnostic(doc, d)}},
                               {"edit", {{"changes", {{uri, {edit_of(doc, f.edit)}}}}}}});
        }
        return actions;
    }

    json formatting(const json& params) {
        const Document& doc = document(params);
        json edits = json::array();
        for (const lsp::Edit& e : doc.formatting())
            edits.push_back(edit_of(doc, e));
        return edits;
    }

    json prepare_rename(const json& params) {
        const Document& doc = document(params);
        const std::optional<Span> target = doc.rename_target(place(doc, params));
        if (!target) return nullptr;
        return range(doc, *target);
    }

    json rename(const json& params) {
        const Document& doc = document(params);
        const Document::Renaming r = doc.rename(place(doc, params), params.at("newName"));
        if (!r.refusal.empty()) throw RequestError(request_failed, r.refusal);
        json edits = json::array();
        for (const lsp::Edit& e : r.edits)
            edits.push_back(edit_of(doc, e));
        return {{"changes", {{params["textDocument"]["uri"].get<std::string>(), edits}}}};
    }

    json folding(const json& params) {
        const Document& doc = document(params);
        json found = json::array();
        for (const lsp::Fold& f : doc.folds()) {
            json fold = {{"startLine", f.first}, {"endLine", f.last}};
            if (f.comment) fold["kind"] = "comment";
            found.push_back(fold);
        }
        return found;
    }

    void reply(const json& id, const json& result) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
    }
    void reply_error(const json& id, int code, const std::string& what) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", what}}}});
    }
    void send(const json& message) {
        // Invalid UTF-8 in a robot file must not stop the server: such bytes are replaced.
        lsp::write_message(out_, message.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    std::istream& in_;
    std::ostream& out_;
    std::map<std::string, Document> documents_;
    std::map<std::string, std::string> languages_;  // each open document's languageId
    bool initialized_ = false;
    bool shut_down_ = false;
    bool exited_ = false;
    bool utf8_ = false;
};

}  // namespace

int run_language_server(std::istream& in, std::ostream& out) {
    return Server(in, out).run();
}

}  // namespace vx

// What the web engine's script calls (post.js wraps it): a run of the program, the language
// server's hover help, and the version.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "lsp/document.h"
#include "lsp/framing.h"
#include "series/fingerprint.h"
#include "wasm/web_commands.h"

namespace {

// A C string the script frees.
char* handed_over(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

EM_JS(void, tell_progress, (double done, double total), { Module["__progress"](done, total); });

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int vx_run(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const int status = vx::run_web_program(args, [](std::uint64_t done, std::uint64_t total) {
        tell_progress(static_cast<double>(done), static_cast<double>(total));
    });
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    return status;
}

// The hover text at `line` (from 0) and `column` (from 0, in UTF-16 units, as a page's editor
// and an editor's language client count), "" where there is none.
EMSCRIPTEN_KEEPALIVE char* vx_hover(const char* source, int line, int column) {
    const vx::lsp::Document document(vx::lsp::Kind::robot, "", source);
    const auto& lines = document.lines();
    if (line < 0 || line >= static_cast<int>(lines.size())) return handed_over("");
    const int at = vx::lsp::utf8_column(lines[static_cast<std::size_t>(line)], column);
    return handed_over(document.hover({line, at}).value_or(""));
}

EMSCRIPTEN_KEEPALIVE char* vx_version() {
    return handed_over(std::string(vx::product_name) + " " + vx::product_version + ", engine " +
                       vx::engine_identity().fingerprint);
}

}  // extern "C"

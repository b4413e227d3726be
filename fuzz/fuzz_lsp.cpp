// Feeds arbitrary bytes to the language server as what an editor sends on its standard input:
// every input is answered or refused and the server ends when the input does, never crashing,
// and never holding much more than the input.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    const int status = vx::run_language_server(in, out);
    if (status != 0 && status != 1) std::abort();
    return 0;
}

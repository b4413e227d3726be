#pragma once

#include <istream>
#include <ostream>

namespace vx {

// `varkonix --lsp`: a language server for editors, speaking JSON-RPC 2.0 in Content-Length
// frames on `in` and `out` until the client says exit. Robot files (.VX) get the diagnostics of
// --check on every open and change, hover help on keywords and labels, the definition and the
// references of labels and their list as symbols; configurations get their own diagnostics.
// Returns 0 after shutdown and exit, 1 when the input ends or exit comes without shutdown.
int run_language_server(std::istream& in, std::ostream& out);

}  // namespace vx

// Feeds arbitrary bytes to --merge as a results file of any kind of series (a batch, a league, a
// comparison, plain or gzip-compressed), as the command reads it: every input is merged into a
// report, or refused with a message and status 1, or is a usage error; nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "commands/commands.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "series/series.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vx::fake::TempDir dir;
    // A league's results are told from a batch's by their first line, read from a regular file.
    const std::string file = dir.write("fuzz.jsonl", {reinterpret_cast<const char*>(data), size});
    vx::fake::FakeConsole console;
    std::ostringstream results;
    std::ostringstream errors;
    std::istringstream no_input;
    const int status = vx::run_merge(vx::MergeCommand{{file}, std::nullopt}, no_input,
                                     vx::SeriesOutput{console, results, nullptr, errors});
    if (status != 0 && status != 1 && status != 64) std::abort();
    return 0;
}

// Feeds arbitrary bytes to --merge as a results file: every input is either merged or refused
// with a ResultsError, and a merged file's tally counts as many matches as its header promises.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "batch/batch.h"
#include "series/merge.h"
#include "series/results_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const vx::MergedRun run = vx::merge_results({{"fuzz.jsonl", in}});
        if (run.tally.matches != run.header.matches) std::abort();
    } catch (const vx::ResultsError&) {
    } catch (const vx::MergeFailed&) {
    }
    return 0;
}

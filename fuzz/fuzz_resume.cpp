// Feeds arbitrary bytes to --resume as the results file an interrupted series left, for the
// series that its own first line names (a batch, a league, a comparison): every input is kept up
// to where it can be, or refused with a ResultsError; nothing crashes.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "batch/batch.h"
#include "league/compare.h"
#include "league/league.h"
#include "series/results_file.h"
#include "series/resume.h"
#include "series/series.h"
#include "support/usage_error.h"

namespace {

const std::string name = "fuzz.jsonl";

std::unique_ptr<vx::SeriesKind> kind_of(const vx::RunHeader& header) {
    if (header.league) return vx::merged_league(header, name);
    if (header.compare) return vx::merged_comparison(header, name);
    return vx::merged_batch(header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        // The series that goes on is the one the file's header names, so that the matches after
        // it are read.
        const std::unique_ptr<vx::SeriesKind> kind =
            kind_of(vx::parse_header_line(text.substr(0, text.find('\n')), name, 1));
        std::istringstream in(text);
        vx::read_kept_results(in, name, kind->header(),
                              [&](const vx::MatchRecord& record) { kind->keep(record, name); });
    } catch (const vx::ResultsError&) {
    } catch (const vx::UsageError&) {
    }
    return 0;
}

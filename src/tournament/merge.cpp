#include "tournament/merge.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "driver/startup.h"
#include "tournament/results_file.h"

namespace vx {

namespace {

constexpr int merge_failure_status = 1;

std::string shard_text(const Shard& shard) {
    return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

}  // namespace

MergedRun merge_results(const std::vector<ResultsSource>& sources) {
    MergedRun run;
    std::map<std::uint64_t, std::string> seen;  // shard index -> file
    const auto add = [&run](const MatchRecord& record) { run.tally.add(record); };
    for (const ResultsSource& source : sources) {
        const RunHeader header = read_results(source.in, source.name, add);
        if (seen.empty()) {
            run.header = header;
        } else if (!run.header.same_run(header)) {
            throw ResultsError(source.name, 1,
                               "a shard of another run than " + seen.begin()->second + " (" +
                                   run_difference(run.header, header) + ")");
        }
        const auto [it, fresh] = seen.emplace(header.shard.index, source.name);
        if (!fresh) {
            throw ResultsError(
                source.name, 1,
                "shard " + shard_text(header.shard) + " is already in " + it->second);
        }
    }
    if (sources.empty()) throw ResultsError("--merge", 0, "no results file given");
    for (std::uint64_t k = 1; k <= run.header.shard.count; ++k) {
        if (!seen.contains(k)) {
            throw ResultsError(
                sources.front().name, 1,
                "shard " + shard_text({k, run.header.shard.count}) + " of this run is missing");
        }
    }
    run.header.shard = Shard{};
    return run;
}

int run_merge(const std::vector<std::string>& files, Console& console, std::ostream& errors) {
    std::vector<std::ifstream> streams;
    streams.reserve(files.size());
    std::vector<ResultsSource> sources;
    for (const std::string& file : files) {
        streams.emplace_back(file);
        if (!streams.back()) {
            errors << "varkonix: cannot read " << file << ": " << std::strerror(errno) << '\n';
            return merge_failure_status;
        }
        sources.push_back({file, streams.back()});
    }
    try {
        const MergedRun run = merge_results(sources);
        print_banner(console);
        write_report(console, run.header, run.tally);
        return 0;
    } catch (const ResultsError& e) {
        errors << "varkonix: " << e.what() << '\n';
        return merge_failure_status;
    }
}

}  // namespace vx

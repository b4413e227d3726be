#include "tournament/merge.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "driver/startup.h"
#include "platform/text_file.h"
#include "support/io_failure.h"
#include "tournament/results_file.h"

namespace vx {

namespace {

constexpr int merge_failure_status = 1;

// What sets another run apart, for the message.
std::string difference(const RunHeader& a, const RunHeader& b) {
    if (a.version != b.version) return "the version differs";
    if (a.seed != b.seed) return "the seed differs";
    if (a.shard.count != b.shard.count) return "the number of shards differs";
    if (a.robots != b.robots) return "the robots or their programs differ";
    if (a.league != b.league) return "the league's fields differ";
    return "the settings differ";
}

std::string shard_text(const Shard& shard) {
    return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

// Why a results file cannot be read to its end: a directory, or a device that never ends. A
// regular file and a pipe (process substitution) can.
int refusal(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) return EINVAL;
    return 0;
}

}  // namespace

MergedRun merge_results(const std::vector<ResultsSource>& sources) {
    MergedRun run;
    run.header =
        merge_shards(sources, [&run](const MatchRecord& record) { run.tally.add(record); });
    return run;
}

bool holds_league(const std::string& file) {
    // A pipe read here would be read no more: only a regular file is looked into.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) return false;
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) return false;
    const nlohmann::json header = nlohmann::json::parse(line, nullptr, false);
    return header.is_object() && header.value("type", "") == "league";
}

RunHeader merge_shards(const std::vector<ResultsSource>& sources,
                       const std::function<void(const MatchRecord&)>& on_match) {
    RunHeader whole;
    std::map<std::uint64_t, std::string> seen;  // shard index -> file
    for (const ResultsSource& source : sources) {
        const RunHeader header = read_results(source.in, source.name, on_match);
        if (seen.empty()) {
            whole = header;
        } else if (!whole.same_run(header)) {
            throw ResultsError(source.name, 1,
                               "a shard of another run than " + seen.begin()->second + " (" +
                                   difference(whole, header) + ")");
        }
        const auto [it, fresh] = seen.emplace(header.shard.index, source.name);
        if (!fresh) {
            throw ResultsError(
                source.name, 1,
                "shard " + shard_text(header.shard) + " is already in " + it->second);
        }
    }
    if (sources.empty()) throw ResultsError("--merge", 0, "no results file given");
    for (std::uint64_t k = 1; k <= whole.shard.count; ++k) {
        if (!seen.contains(k)) {
            throw ResultsError(
                sources.front().name, 1,
                "shard " + shard_text({k, whole.shard.count}) + " of this run is missing");
        }
    }
    whole.shard = Shard{};
    return whole;
}

int run_merge(const std::vector<std::string>& files, std::istream& standard_input, Console& console,
              std::ostream& errors) {
    std::vector<std::ifstream> streams;
    streams.reserve(files.size());
    std::vector<ResultsSource> sources;
    for (const std::string& file : files) {
        if (file == "-") {
            sources.push_back({"standard input", standard_input});
            continue;
        }
        streams.emplace_back();
        int error = refusal(file);
        if (error == 0) {
            streams.back().open(file);
            if (!streams.back()) error = errno;
        }
        if (error != 0) {
            report_unreadable(errors, FileError(file, error));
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

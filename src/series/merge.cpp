#include "series/merge.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/file_target.h"
#include "platform/gzip_stream.h"
#include "platform/text_file.h"
#include "series/results_file.h"
#include "support/exit_status.h"
#include "support/io_failure.h"
#include "support/usage_error.h"

namespace vx {

namespace {

// "shards 2, 5-7 and 9 of 9 are missing": every one at once, runs of them as ranges.
std::string missing_text(const std::vector<std::uint64_t>& missing, std::uint64_t count) {
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < missing.size();) {
        std::size_t j = i;
        while (j + 1 < missing.size() && missing[j + 1] == missing[j] + 1)
            ++j;
        runs.push_back(std::to_string(missing[i]) +
                       (j == i ? "" : (j == i + 1 ? ", " : "-") + std::to_string(missing[j])));
        i = j + 1;
    }
    std::string text = missing.size() == 1 ? "shard " : "shards ";
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (r > 0) text += r + 1 == runs.size() ? " and " : ", ";
        text += runs[r];
    }
    return text + " of " + std::to_string(count) + (missing.size() == 1 ? " is" : " are") +
           " missing";
}

// A fault of the compressed data explains whatever the lines seemed to say.
RunHeader read_plain_or_gzip(const ResultsSource& source,
                             const std::function<void(const MatchRecord&)>& on_match,
                             const std::function<void(const RunHeader&)>& on_header) {
    MaybeGzipReader reader(source.in);
    try {
        const RunHeader header = read_results(reader.stream(), source.name, on_match, on_header);
        if (!reader.error().empty()) throw ResultsError(source.name, 0, reader.error());
        return header;
    } catch (const ResultsError&) {
        if (!reader.error().empty()) throw ResultsError(source.name, 0, reader.error());
        throw;
    }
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

std::optional<FileError> open_results(const std::vector<std::string>& files,
                                      std::istream& standard_input,
                                      std::vector<std::ifstream>& streams,
                                      std::vector<ResultsSource>& sources) {
    streams.reserve(files.size());  // the sources point into it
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
        if (error != 0) return FileError(file, error);
        sources.push_back({file, streams.back()});
    }
    return std::nullopt;
}

RunHeader merge_shards(const std::vector<ResultsSource>& sources, const FirstHeader& on_first,
                       const ShardMatch& on_match) {
    if (sources.empty()) throw ResultsError("--merge", 0, "no results file given");
    RunHeader whole;
    std::map<std::uint64_t, std::string> seen;  // shard index -> file
    for (const ResultsSource& source : sources) {
        // Each header is checked before its matches are read: a shard of another run is named
        // as such, not by the first of its matches that this one does not play.
        const auto check_header = [&](const RunHeader& header) {
            if (seen.empty()) {
                whole = header;
                on_first(whole, source.name);
            } else if (header.fingerprint != whole.fingerprint) {
                throw ResultsError(source.name, 1,
                                   "played by an engine that computes otherwise than the one of " +
                                       seen.begin()->second + " (fingerprint " +
                                       header.fingerprint + ", " + header.build + "; against " +
                                       whole.fingerprint + ", " + whole.build +
                                       "): play every shard with the same build on alike machines");
            } else if (!whole.same_run(header)) {
                throw ResultsError(source.name, 1,
                                   "a shard of another run than " + seen.begin()->second + " (" +
                                       run_difference(whole, header) + ")");
            }
            const auto [it, fresh] = seen.emplace(header.shard.index, source.name);
            if (!fresh) {
                throw ResultsError(source.name, 1,
                                   "shard " + header.shard.text() + " is already in " + it->second);
            }
        };
        read_plain_or_gzip(
            source, [&](const MatchRecord& record) { on_match(record, source.name); },
            check_header);
    }
    std::vector<std::uint64_t> missing;
    for (std::uint64_t k = 1; k <= whole.shard.count; ++k) {
        if (!seen.contains(k)) missing.push_back(k);
    }
    if (!missing.empty())
        throw ResultsError("--merge", 0, missing_text(missing, whole.shard.count));
    whole.shard = Shard{};
    return whole;
}

std::optional<std::string> merge_output_clash(const std::vector<std::string>& files,
                                              const std::optional<std::string>& report_html) {
    if (!report_html) return std::nullopt;
    RunFiles run_files;
    for (const std::string& file : files) {
        if (file != "-") run_files.input("the results file " + file, file);
    }
    run_files.output("--report-html " + *report_html, *report_html);
    return run_files.clash();
}

}  // namespace vx

#include "series/merge.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/file_target.h"
#include "platform/gzip_stream.h"
#include "platform/text_file.h"
#include "series/results_file.h"
#include "series/runner.h"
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

// A shard being read: its decompression (when it is compressed) and its lines.
struct ShardReader {
    explicit ShardReader(const ResultsSource& source)
        : gzip(source.in), lines(gzip.stream(), source.name) {}
    // A fault of the compressed data explains whatever the lines seemed to say.
    template <typename Read>
    void read(const Read& step) {
        try {
            step();
        } catch (const ResultsError&) {
            if (!gzip.error().empty()) throw ResultsError(lines.name(), 0, gzip.error());
            throw;
        }
        if (!gzip.error().empty()) throw ResultsError(lines.name(), 0, gzip.error());
    }
    MaybeGzipReader gzip;
    ResultsReader lines;
    std::optional<std::uint64_t> shard;  // once its header is taken
};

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

std::vector<FileError> open_results(const std::vector<std::string>& files,
                                    std::istream& standard_input,
                                    std::vector<std::ifstream>& streams,
                                    std::vector<ResultsSource>& sources) {
    std::vector<FileError> unreadable;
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
        if (error != 0) {
            unreadable.emplace_back(file, error);
            continue;
        }
        sources.push_back({file, streams.back()});
    }
    return unreadable;
}

MergeFailed::MergeFailed(const std::string& first_fault, std::vector<std::uint64_t> again,
                         std::uint64_t count)
    : std::runtime_error(first_fault), again_(std::move(again)), count_(count) {}

std::string MergeFailed::again_text() const {
    if (again_.empty()) return "";
    std::string text = "--merge: shards to play again: ";
    for (std::size_t i = 0; i < again_.size(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(again_[i]);
    return text + " of " + std::to_string(count_);
}

RunHeader merge_shards(const std::vector<ResultsSource>& sources, const FirstHeader& on_first,
                       const ShardMatch& on_match, const ShardFault& on_fault) {
    if (sources.empty()) throw ResultsError("--merge", 0, "no results file given");
    std::vector<std::unique_ptr<ShardReader>> shards;
    std::vector<std::string> faults;
    std::optional<RunHeader> whole;
    std::map<std::uint64_t, std::string> seen;  // shard index -> file
    // Every header first: a merge that cannot succeed says why, every shard at once, before it
    // reads any shard in full.
    for (const ResultsSource& source : sources) {
        shards.push_back(std::make_unique<ShardReader>(source));
        ShardReader& shard = *shards.back();
        bool first = false;
        try {
            const RunHeader* header = nullptr;
            shard.read([&] { header = &shard.lines.read_header(); });
            if (!whole) {
                whole = *header;
                first = true;
            } else if (header->engine_version != whole->engine_version) {
                throw ResultsError(
                    source.name, 1,
                    "played by engine version " + std::to_string(header->engine_version) +
                        ", the one of " + seen.begin()->second + " by version " +
                        std::to_string(whole->engine_version) +
                        ": they play other matches from the same seed; play every shard with "
                        "the same program");
            } else if (header->fingerprint != whole->fingerprint) {
                // Builds of one name that compute otherwise: a program from before a change of
                // the engine, or one compiled with other options.
                const std::string advice =
                    header->build == whole->build
                        ? "the builds have the same name, so one of the programs is older or was "
                          "compiled otherwise: play every shard with the same program"
                        : "play every shard with the same build on alike machines";
                throw ResultsError(source.name, 1,
                                   "played by an engine that computes otherwise than the one of " +
                                       seen.begin()->second + " (fingerprint " +
                                       header->fingerprint + ", " + header->build + "; against " +
                                       whole->fingerprint + ", " + whole->build + "): " + advice);
            } else if (!whole->same_run(*header)) {
                throw ResultsError(source.name, 1,
                                   "a shard of another run than " + seen.begin()->second + " (" +
                                       run_difference(*whole, *header) + ")");
            }
            const auto [it, fresh] = seen.emplace(header->shard.index, source.name);
            if (!fresh) {
                throw ResultsError(
                    source.name, 1,
                    "shard " + header->shard.text() + " is already in " + it->second);
            }
            shard.shard = header->shard.index;
        } catch (const ResultsError& e) {
            faults.push_back(e.what());
        }
        // A first header that makes no series ends the merge: nothing could take its matches.
        if (first) on_first(*whole, source.name);
    }
    const std::uint64_t count = whole ? whole->shard.count : 0;
    std::vector<std::uint64_t> missing;
    for (std::uint64_t k = 1; k <= count; ++k) {
        if (!seen.contains(k)) missing.push_back(k);
    }
    if (!missing.empty()) faults.push_back("--merge: " + missing_text(missing, count));
    // Said at once: the merge will fail, whatever the shards hold.
    for (const std::string& fault : faults)
        on_fault(fault);
    // Then every shard's matches, each read on every core; a broken shard does not hide the
    // others'.
    const unsigned threads = default_jobs();
    std::vector<std::uint64_t> again = missing;
    for (const std::unique_ptr<ShardReader>& shard : shards) {
        if (!shard->shard) continue;  // not a shard of this run
        try {
            shard->read([&] {
                shard->lines.read_matches(
                    [&](const MatchRecord& record) { on_match(record, shard->lines.name()); },
                    threads);
            });
        } catch (const ResultsError& e) {
            faults.push_back(e.what());
            on_fault(e.what());
            again.push_back(*shard->shard);
        }
    }
    std::sort(again.begin(), again.end());
    if (!faults.empty()) throw MergeFailed(faults.front(), std::move(again), count);
    whole->shard = Shard{};
    return *whole;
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

#include "tournament/merge.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "driver/options.h"
#include "driver/startup.h"
#include "platform/console.h"
#include "platform/file_target.h"
#include "platform/gzip_stream.h"
#include "platform/text_file.h"
#include "support/io_failure.h"
#include "tournament/report_page_file.h"
#include "tournament/results_file.h"
#include "tournament/run_page.h"

namespace vx {

namespace {

constexpr int merge_failure_status = 1;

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
                             const std::function<void(const MatchRecord&)>& on_match) {
    MaybeGzipReader reader(source.in);
    try {
        const RunHeader header = read_results(reader.stream(), source.name, on_match);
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

MergedRun merge_results(const std::vector<ResultsSource>& sources) {
    MergedRun run;
    run.header =
        merge_shards(sources, [&run](const MatchRecord& record) { run.tally.add(record); });
    return run;
}

std::string results_type(const std::string& file) {
    // A pipe read here would be read no more: only a regular file is looked into.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) return "";
    std::ifstream in(file);
    MaybeGzipReader reader(in);
    std::string line;
    if (!std::getline(reader.stream(), line)) return "";
    const nlohmann::json header = nlohmann::json::parse(line, nullptr, false);
    if (!header.is_object() || !header.contains("type") || !header["type"].is_string()) return "";
    return header["type"].get<std::string>();
}

RunHeader merge_shards(const std::vector<ResultsSource>& sources,
                       const std::function<void(const MatchRecord&)>& on_match) {
    if (sources.empty()) throw ResultsError("--merge", 0, "no results file given");
    RunHeader whole;
    std::map<std::uint64_t, std::string> seen;  // shard index -> file
    for (const ResultsSource& source : sources) {
        const RunHeader header = read_plain_or_gzip(source, on_match);
        if (seen.empty()) {
            whole = header;
        } else if (header.fingerprint != whole.fingerprint) {
            throw ResultsError(source.name, 1,
                               "played by an engine that computes otherwise than the one of " +
                                   seen.begin()->second + " (fingerprint " + header.fingerprint +
                                   ", " + header.build + "; against " + whole.fingerprint + ", " +
                                   whole.build +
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

int run_merge(const std::vector<std::string>& files, std::istream& standard_input, Console& console,
              std::ostream& errors, const std::optional<std::string>& report_html) {
    if (const auto clash = merge_output_clash(files, report_html)) {
        report_usage_error(errors, *clash);
        return usage_error_status;
    }
    std::vector<std::ifstream> streams;
    std::vector<ResultsSource> sources;
    if (const auto failure = open_results(files, standard_input, streams, sources)) {
        report_unreadable(errors, *failure);
        return merge_failure_status;
    }
    try {
        const MergedRun run = merge_results(sources);
        // A league's or a comparison's results are told by their first line, which a pipe
        // cannot give twice: they reach here only from one, and make no report of a batch.
        if (run.header.has_fields()) {
            throw ResultsError(sources.front().name, 1,
                               std::string("the results of a ") +
                                   (run.header.league ? "league" : "comparison") +
                                   ", which --merge reads from regular files only");
        }
        ReportPageFile page(report_html, console);
        if (!page.open(errors)) return report_page_failure_status;
        print_banner(console);
        write_report(page.console(), run.header, run.tally);
        if (page.wanted() &&
            !page.write(run_report_page(run.header, run.tally, page.report_text()), errors))
            return report_page_failure_status;
        return 0;
    } catch (const ResultsError& e) {
        errors << "varkonix: " << caret_form(e.what()) << '\n';
        return merge_failure_status;
    }
}

}  // namespace vx

#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "series/match_record.h"
#include "series/output_target.h"
#include "series/progress.h"
#include "series/results_file.h"

namespace vx {

// Where a run writes its results, if anywhere: the file named (gzip-compressed by its name), or
// `standard_output` for "-". A run that goes on after `kept_bytes` of an earlier one's file
// writes on after them; a fresh one starts with its header.
class ResultsOutput {
  public:
    ResultsOutput(const std::optional<std::string>& name, std::ostream& standard_output,
                  const RunHeader& header, std::uint64_t kept_bytes = 0)
        : target_(name, nullptr, &standard_output, OutputTarget::Compression::by_name, kept_bytes) {
        if (target_.stream() == nullptr) return;
        name_ = *name;
        writer_.emplace(*target_.stream(), *name, ProgressLine::steady_clock());
        if (kept_bytes == 0) writer_->header(header);
    }
    // None without results.
    ResultsWriter* writer() { return writer_ ? &*writer_ : nullptr; }
    // Sends the lines written so far on its way, and puts a file written beside an earlier one
    // in its place, so that a stop's report of what is kept is true and --resume finds them; a
    // failed write throws as ResultsWriter's do. Nothing is written after it.
    void flush() {
        if (!writer_) return;
        writer_->flush();
        if (const int error = target_.error())
            throw std::system_error(error, std::generic_category(), name_);
    }
    // The first failed write, once the last line is written.
    int error() const { return target_.error(); }

  private:
    OutputTarget target_;
    std::string name_;
    std::optional<ResultsWriter> writer_;
};

}  // namespace vx

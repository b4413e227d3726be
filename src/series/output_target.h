#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "platform/gzip_stream.h"
#include "platform/kept_text.h"
#include "platform/line_file.h"

namespace vx {

// A stream a run of unseen matches writes besides its report: the file named, opened before any
// match is played so that a bad name costs nothing, gzip-compressed when its name ends in .gz
// and the target takes that; `for_dash` for the name "-" where there is one; `without_name` when
// none is given. A file whose first `keep` bytes a run goes on after is cut there and written on
// at its end: an uncompressed one in place, a compressed one compressed anew beside it.
class OutputTarget {
  public:
    enum class Compression { never, by_name };

    OutputTarget(const std::optional<std::string>& name, std::ostream* without_name,
                 std::ostream* for_dash = nullptr, Compression compression = Compression::never,
                 std::uint64_t keep = 0)
        : out_(without_name) {
        if (!name) return;
        if (for_dash != nullptr && *name == "-") {
            out_ = for_dash;
            return;
        }
        if (compression == Compression::by_name && gzip_name(*name)) {
            // Over an earlier file the new one is written beside it and takes its place once
            // finished (or stopped by a signal): a run that goes on compresses what the earlier
            // file keeps anew, and one killed outright leaves that file as it was.
            gzip_ = std::make_unique<GzipFile>(*name);
            if (!gzip_->is_open())
                throw std::system_error(gzip_->error(), std::generic_category(), *name);
            if (keep > 0) {
                if (const int error = copy_kept_text(*name, gzip_->stream(), keep)) {
                    gzip_->abandon();
                    throw std::system_error(error, std::generic_category(), *name);
                }
            }
            out_ = &gzip_->stream();
            return;
        }
        file_ =
            keep > 0 ? std::make_unique<LineFile>(*name, keep) : std::make_unique<LineFile>(*name);
        if (!file_->is_open())
            throw std::system_error(file_->error(), std::generic_category(), *name);
        out_ = &file_->stream();
    }
    std::ostream* stream() const { return out_; }
    // The first failed write of the named file, after the writer has let go of it: the file is
    // then complete (a compressed one ended with its trailer) and replaces an earlier one of the
    // name, which a failed one leaves as it was.
    int error() const {
        if (gzip_) {
            gzip_->finish();
            return gzip_->error();
        }
        return file_ ? file_->close() : 0;
    }

  private:
    std::unique_ptr<LineFile> file_;
    std::unique_ptr<GzipFile> gzip_;
    std::ostream* out_;
};

}  // namespace vx

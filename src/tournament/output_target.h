#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "platform/line_file.h"

namespace vx {

// A stream a run of unseen matches writes besides its report: the file named, opened before any
// match is played so that a bad name costs nothing; `for_dash` for the name "-" where there is one;
// `without_name` when none is given.
class OutputTarget {
  public:
    OutputTarget(const std::optional<std::string>& name, std::ostream* without_name,
                 std::ostream* for_dash = nullptr)
        : out_(without_name) {
        if (!name) return;
        if (for_dash != nullptr && *name == "-") {
            out_ = for_dash;
            return;
        }
        file_ = std::make_unique<LineFile>(*name);
        if (!file_->is_open())
            throw std::system_error(file_->error(), std::generic_category(), *name);
        out_ = &file_->stream();
    }
    std::ostream* stream() const { return out_; }
    // The first failed write of the named file, after the writer has let go of it.
    int error() const {
        if (!file_) return 0;
        file_->stream().flush();
        return file_->error();
    }

  private:
    std::unique_ptr<LineFile> file_;
    std::ostream* out_;
};

}  // namespace vx

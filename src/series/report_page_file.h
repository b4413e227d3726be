#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/aside_file.h"
#include "platform/console.h"
#include "platform/copying_console.h"

namespace vx {

// The page of the report that --report-html asks for. The report is written through console(),
// which keeps its text for the page when one is asked for; the page is made aside and takes its
// name only when complete.
class ReportPageFile {
  public:
    ReportPageFile(const std::optional<std::string>& path, Console& console);

    bool wanted() const { return file_.has_value(); }
    // Makes sure the page can be written, before anything is played; false after saying why.
    bool open(std::ostream& errors);
    Console& console() { return copy_; }
    // The report as written so far, as plain text.
    const std::string& report_text() const { return copy_.text(); }
    // Writes `page`; false after saying why.
    bool write(std::string_view page, std::ostream& errors);

  private:
    std::optional<AsideFile> file_;
    CopyingConsole copy_;
};

}  // namespace vx

#include "series/report_page_file.h"

#include "platform/console.h"

namespace vx {

namespace {

bool failed(std::ostream& errors, const AsideFile& file) {
    errors << "varkonix: cannot write " << caret_form(file.path()) << ": " << file.error() << '\n';
    return false;
}

}  // namespace

ReportPageFile::ReportPageFile(const std::optional<std::string>& path, Console& console)
    : copy_(console) {
    if (path) file_.emplace(*path);
}

bool ReportPageFile::open(std::ostream& errors) {
    if (!file_ || file_->open()) return true;
    return failed(errors, *file_);
}

bool ReportPageFile::write(std::string_view page, std::ostream& errors) {
    if (!file_) return true;
    if (file_->write(page) && file_->commit()) return true;
    return failed(errors, *file_);
}

}  // namespace vx

#include "support/io_failure.h"

#include <cstring>

#include "support/exit_status.h"

namespace vx {

int report_unreadable(std::ostream& errors, const FileError& failure) {
    errors << "varkonix: cannot read " << caret_form(failure.path()) << ": "
           << std::strerror(failure.error()) << '\n';
    return error_status(failure.error());
}

int report_unwritable(std::ostream& errors, const std::string& path, int error) {
    errors << "varkonix: cannot write " << caret_form(path) << ": " << std::strerror(error) << '\n';
    return error_status(error);
}

int report_unwritable_output(std::ostream& errors, const OutputError& failure) {
    errors << "varkonix: cannot write to standard output: " << std::strerror(failure.error())
           << '\n';
    return error_status(failure.error());
}

}  // namespace vx

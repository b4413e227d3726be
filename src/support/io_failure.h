#pragma once

#include <ostream>
#include <string>

#include "platform/console.h"
#include "platform/text_file.h"

namespace vx {

// The reports of the files a run cannot use, on standard error; each returns the exit status,
// the error number.
// `varkonix: cannot read NAME: REASON`
int report_unreadable(std::ostream& errors, const FileError& failure);
// `varkonix: cannot write NAME: REASON`
int report_unwritable(std::ostream& errors, const std::string& path, int error);
// `varkonix: cannot write to standard output: REASON`
int report_unwritable_output(std::ostream& errors, const OutputError& failure);

}  // namespace vx

/*
 * Writes a usage error as one line with a hint; the exit status is left to the caller.
 */
#include "support/usage_error.h"

#include "platform/console.h"

namespace vx {

namespace {

std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    // Final line ends are spaces by now, so they go too.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

void report_usage_error(std::ostream& errors, const std::string& what) {
    errors << "varkonix: " << caret_form(one_line(what)) << "; try varkonix --help\n";
}

}  // namespace vx

#include "series/run_failures.h"

#include <system_error>

#include "driver/startup.h"
#include "platform/console.h"
#include "platform/run_end.h"
#include "platform/text_file.h"
#include "support/exit_status.h"
#include "support/fatal.h"
#include "support/io_failure.h"
#include "support/usage_error.h"

namespace vx {

namespace {}  // namespace

int run_reporting_failures(const SeriesOutput& output, const std::function<int()>& body,
                           const std::ostringstream* diagnostics) {
    try {
        return body();
    } catch (const UsageError& error) {
        output.console.flush();
        report_usage_error(output.errors, error.what());
        return usage_error_status;
    } catch (const FatalError& error) {
        write_fatal_report(output.console, fatal_message(error.code(), error.text()));
        if (diagnostics != nullptr) output.errors << diagnostics->str();
        return error.status();
    } catch (const RunEnd& end) {
        output.console.flush();
        return end.status();
    } catch (const FileError& failure) {
        output.console.flush();
        return report_unreadable(output.errors, failure);
    } catch (const std::system_error& failure) {
        output.console.flush();
        output.errors << "varkonix: cannot write " << caret_form(failure.what()) << '\n';
        return failure_status;
    }
}

}  // namespace vx

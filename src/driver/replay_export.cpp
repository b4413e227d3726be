#include "driver/replay_export.h"

#include <string>

#include "driver/startup.h"
#include "platform/console.h"
#include "replay/gzip.h"
#include "support/exit_status.h"
#include "web/replay_page.h"

namespace vx {

namespace {

void report(std::ostream& errors, const AsideFile& file, const std::string& reason) {
    errors << "varkonix: cannot write " << caret_form(file.path()) << ": " << reason << '\n';
}

bool write_file(AsideFile& file, std::string_view bytes, std::ostream& errors) {
    if (file.write(bytes) && file.commit()) return true;
    report(errors, file, file.error());
    return false;
}

}  // namespace

ReplayExport::ReplayExport(const PlayOptions& options) {
    if (options.replay_file) replay_.emplace(*options.replay_file);
    if (options.html_file) page_.emplace(*options.html_file);
    if (replay_ || page_) recorder_.emplace(std::string(product_name) + " " + product_version);
}

MatchObserver* ReplayExport::observer() {
    return recorder_ ? &*recorder_ : nullptr;
}

bool ReplayExport::start(std::ostream& errors) {
    for (std::optional<AsideFile>* file : {&replay_, &page_}) {
        if (*file && !(*file)->open()) {
            report(errors, **file, (*file)->error());
            return false;
        }
    }
    return true;
}

int ReplayExport::finish(int status, std::ostream& errors) {
    if (!recorder_) return status;
    if (!recorder_->recorded()) {
        if (status != 0) return status;  // the run ended early and has said why
        for (const std::optional<AsideFile>* file : {&replay_, &page_})
            if (*file) report(errors, **file, "no match was played");
        return failure_status;
    }
    recorder_->finish();
    const std::string compressed = gzip(recorder_->lines());
    bool written = true;
    if (replay_) written = write_file(*replay_, compressed, errors) && written;
    if (page_)
        written =
            write_file(*page_, replay_page(compressed, recorder_->title()), errors) && written;
    if (written) return status;
    return status == 0 ? failure_status : status;
}

}  // namespace vx

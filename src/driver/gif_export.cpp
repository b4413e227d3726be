#include "driver/gif_export.h"
#include "support/exit_status.h"

#include "platform/console.h"

namespace vx {

namespace {

constexpr int default_every = 2;

}  // namespace

GifExport::GifExport(const PlayOptions& options, Display& window) : window_(window) {
    if (options.gif_file)
        gif_.emplace(window, *options.gif_file, options.gif_every.value_or(default_every));
}

Display& GifExport::display() {
    if (gif_) return *gif_;
    return window_;
}

ScreenRecorder* GifExport::recorder() {
    return gif_ ? &*gif_ : nullptr;
}

void GifExport::report(std::ostream& errors, const std::string& reason) const {
    errors << "varkonix: cannot write " << caret_form(gif_->path()) << ": " << reason << '\n';
}

bool GifExport::start(std::ostream& errors) {
    if (!gif_ || gif_->open_file()) return true;
    report(errors, gif_->error());
    refused_ = true;
    return false;
}

int GifExport::finish(int status, std::ostream& errors) const {
    if (!gif_ || gif_->written() || refused_) return status;
    if (gif_->failed()) {
        report(errors, gif_->error());
    } else if (status == 0) {
        report(errors, "no match was played");
    } else {
        return status;  // the run ended early and has said why
    }
    return status == 0 ? failure_status : status;
}

}  // namespace vx

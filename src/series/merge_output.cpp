#include "series/merge_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/aside_file.h"
#include "platform/file_target.h"
#include "platform/gzip_stream.h"
#include "platform/line_file.h"

namespace vx {

namespace {

// Flushes the file `path` to the disk, so that renaming it never puts an empty file in place
// after a crash; 0 or the error number.
int flush_to_disk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

}  // namespace

MergedResults::MergedResults(const std::string& name, std::ostream& standard_output,
                             const RunHeader& header)
    : name_(name) {
    std::ostream* out = &standard_output;
    if (name != "-") {
        const AsideTarget target = aside_target(name);
        std::string path = name;
        if (target.refusal.empty()) {
            target_ = target.path;
            const int fd = create_beside(target_, temporary_, O_WRONLY);
            if (fd < 0) fail(errno);
            ::close(fd);
            path = temporary_;
        }
        if (gzip_name(name)) {
            gzip_ = std::make_unique<GzipFile>(path);
            if (!gzip_->is_open()) fail(gzip_->error());
            out = &gzip_->stream();
        } else {
            file_ = std::make_unique<LineFile>(path);
            if (!file_->is_open()) fail(file_->error());
            out = &file_->stream();
        }
    }
    writer_.emplace(*out, name);
    writer_->header(header);
}

MergedResults::~MergedResults() {
    if (gzip_) gzip_->abandon();
    file_.reset();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void MergedResults::fail(int error) {
    throw std::system_error(error, std::generic_category(), name_);
}

void MergedResults::match(std::string_view line) {
    writer_->match(line);
    ++matches_;
}

void MergedResults::finish() {
    writer_->end(matches_);
    int error = 0;
    if (gzip_ && !gzip_->finish()) error = gzip_->error();
    if (file_) error = file_->close();
    if (error == 0 && !temporary_.empty()) {
        error = flush_to_disk(temporary_);
        if (error == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
        if (error == 0) temporary_.clear();
    }
    if (error != 0) fail(error);
}

}  // namespace vx

#include "platform/console.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/terminal.h"

namespace vx {

namespace {

constexpr std::array<int, 16> ansi_colors = {30, 34, 32, 36, 31, 35, 33, 37,
                                             90, 94, 92, 96, 91, 95, 93, 97};
constexpr std::size_t flush_threshold = 1 << 16;

}  // namespace

void Console::note_below(int rows_down, std::string_view text) {
    cursor_to_column_one(0);
    for (int row = 0; row < rows_down; ++row)
        line_end();
    write(text);
    cursor_to_column_one(rows_down);
}

StreamConsole::StreamConsole(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {
    buffer_.reserve(flush_threshold);
}

int StreamConsole::columns() const {
    winsize size{};
    if (!terminal_ || ioctl(fileno(out_), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

bool StreamConsole::shares_terminal_with(int fd) const {
    struct stat ours {};
    struct stat theirs {};
    return terminal_ && isatty(fd) == 1 && fstat(fileno(out_), &ours) == 0 &&
           fstat(fd, &theirs) == 0 && ours.st_rdev == theirs.st_rdev;
}

StreamConsole::~StreamConsole() {
    if (terminal_) put("\x1b[0m");
    try {
        flush();
    } catch (const OutputError&) {
        // Too late to report; a run checks its last flush itself.
    }
}

void StreamConsole::put(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= flush_threshold) flush();
}

void StreamConsole::write(std::string_view text) {
    if (text.empty()) return;
    put(text);
    at_column_one_ = false;
    row_used_ = true;
}

void append_caret_form(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            out.push_back('^');
            out.push_back(static_cast<char>(byte ^ 0x40));
        } else {
            out.push_back(c);
        }
    }
}

std::string caret_form(std::string_view text) {
    std::string out;
    append_caret_form(out, text);
    return out;
}

void StreamConsole::write_file_text(std::string_view text) {
    if (!terminal_) return write(text);
    if (text.empty()) return;
    append_caret_form(buffer_, text);
    at_column_one_ = false;
    row_used_ = true;
    if (buffer_.size() >= flush_threshold) flush();
}

void StreamConsole::line_end() {
    put("\n");
    at_column_one_ = true;
    row_used_ = rows_below_ > 0;
    if (rows_below_ > 0) --rows_below_;
}

void StreamConsole::text_color(int color) {
    if (!terminal_) return;
    put("\x1b[");
    put(std::to_string(ansi_colors[static_cast<std::size_t>(color & 15)]));
    put("m");
}

void StreamConsole::clear_screen() {
    if (!terminal_) return;
    put("\x1b[2J\x1b[H");
    at_column_one_ = true;
    rows_below_ = 0;
    row_used_ = false;
}

void StreamConsole::set_text_mode(int mode) {
    mode_ = mode;
    clear_screen();
}

void StreamConsole::cursor_to_column_one(int rows_up) {
    if (terminal_) {
        if (rows_up > 0) {
            put("\x1b[" + std::to_string(rows_up) + "A");
            rows_below_ += rows_up;
            row_used_ = true;
        }
        put("\r");
    } else if (!at_column_one_) {
        // A log has no cursor: each refresh simply starts on a line of its own.
        put("\n");
    }
    at_column_one_ = true;
}

void StreamConsole::flush() {
    if (failed_) {
        buffer_.clear();
        return;
    }
    if (buffer_.empty()) return;
    if (guard_ == nullptr || !terminal_) return write_out();
    const HeldSignals held;
    write_out();
    guard_->cursor_written(rows_below_, row_used_);
}

void StreamConsole::write_out() {
    errno = 0;
    const bool written = std::fwrite(buffer_.data(), 1, buffer_.size(), out_) == buffer_.size();
    const bool flushed = std::fflush(out_) == 0;
    buffer_.clear();
    if (written && flushed) return;
    failed_ = true;
    throw OutputError(errno != 0 ? errno : EIO);
}

bool StreamConsole::take_screen_lost() {
    return guard_ != nullptr && terminal_ && guard_->take_continued();
}

void reserve_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor, which is `fd` since those below it are open.
        const int opened = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
        if (opened != fd && opened >= 0) close(opened);
    }
}

void StreamConsole::note_below(int rows_down, std::string_view text) {
    if (terminal_) return Console::note_below(rows_down, text);
    const std::size_t end = text.find_last_not_of(' ');
    if (end == std::string_view::npos) return;
    cursor_to_column_one(0);
    write(text.substr(0, end + 1));
    line_end();
}

}  // namespace vx

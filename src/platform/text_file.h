#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// A file that could not be opened or read; `error` is the system's error number.
class FileError : public std::runtime_error {
  public:
    FileError(std::string path, int error);
    const std::string& path() const { return path_; }
    int error() const { return error_; }

  private:
    std::string path_;
    int error_;
};

// A regular text file read line by line: a UTF-8 byte-order mark at its start is skipped; a line
// ends at CR LF, CR or LF; Ctrl-Z ends the file; a line holds at most 255 characters and the rest
// of it is skipped.
class TextFile {
  public:
    static constexpr std::size_t max_line = 255;

    // Throws FileError when the file cannot be opened or is no regular file (EISDIR for a
    // directory, EINVAL for a FIFO, a device or a socket).
    // `line_limit` other than max_line reads lines as the game never does: for the checks, which
    // say what the game's cut leaves out.
    explicit TextFile(const std::string& path, std::size_t line_limit = max_line);

    bool at_end();
    // Throws FileError when reading fails.
    std::string read_line();

  private:
    int peek();

    std::string path_;
    std::size_t line_limit_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    bool ended_ = false;
};

// Every line of a text file, read as TextFile reads them.
std::vector<std::string> read_text_lines(const std::string& path,
                                         std::size_t line_limit = TextFile::max_line);

// The lines of a text already in memory, split as TextFile splits a file's: a byte-order mark
// skipped, CR LF, CR or LF ending a line, Ctrl-Z ending the text, lines cut to `line_limit`.
std::vector<std::string> split_text_lines(std::string_view bytes,
                                          std::size_t line_limit = TextFile::max_line);

// `path` itself when it exists; otherwise a file in the same directory whose name matches it
// ignoring case; otherwise `path`.
std::string find_ignoring_case(const std::string& path);

}  // namespace vx

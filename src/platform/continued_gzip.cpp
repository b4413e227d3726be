/*
 * Rebuilds a compressed file under a temporary name holding the process id, then renames it over
 * the old one. The constructor copies the kept text; finish closes the new file and swaps it in.
 * The first error is remembered, and any error means removal instead of the rename.
 */
#include "platform/continued_gzip.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>

namespace vx {

namespace {

// Copies the first `bytes` of text that `from` holds into `to`; false when it holds fewer.
bool copy_text(std::istream& from, std::ostream& to, std::uint64_t bytes) {
    std::array<char, 1 << 16> piece{};
    while (bytes > 0) {
        const auto want = static_cast<std::streamsize>(
            std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>(piece.size())));
        // A read cut short by the end still counts what it got. For 100000 bytes the pieces are
        // 65536 and 34464.
        from.read(piece.data(), want);
        const std::streamsize got = from.gcount();
        if (got <= 0) return false;
        to.write(piece.data(), got);
        bytes -= static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace

ContinuedGzip::ContinuedGzip(const std::string& path, std::uint64_t keep)
    : path_(path), beside_(path + ".part" + std::to_string(::getpid())) {
    file_ = std::make_unique<GzipFile>(beside_);
    if (!file_->is_open()) {
        error_ = file_->error();
        return;
    }
    std::ifstream old(path_, std::ios::binary);
    MaybeGzipReader text(old);
    if (!old || !copy_text(text.stream(), file_->stream(), keep)) {
        error_ = old ? EIO : errno;
        return;
    }
    // What was kept is on the disk before anything new is played.
    file_->stream().flush();
    if (file_->error() != 0) error_ = file_->error();
}

int ContinuedGzip::finish() {
    // The destructor calls this again after an explicit finish; the stored result keeps the rename
    // from running twice.
    if (finished_) return error_;
    finished_ = true;
    if (!file_->finish() && error_ == 0) error_ = file_->error();
    // Only after the compressed stream is complete, so the old name never leads to a half-written
    // file.
    if (error_ == 0 && std::rename(beside_.c_str(), path_.c_str()) != 0) error_ = errno;
    if (error_ != 0) std::remove(beside_.c_str());
    return error_;
}

ContinuedGzip::~ContinuedGzip() {
    finish();
}

}  // namespace vx

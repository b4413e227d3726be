#include "series/merge_compression.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>

namespace vx {

namespace {

// Text compressed at a time: large enough that a member's own header and its fresh start cost
// little beside it.
constexpr std::size_t block_size = 1 << 20;

// `text` as one whole gzip member, compressed as gzip compresses by default.
std::string gzip_member(const std::string& text) {
    z_stream zip{};
    // A window of 15 bits with 16 added: a gzip wrapper around the deflate data.
    if (deflateInit2(&zip, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    std::string member(deflateBound(&zip, text.size()), '\0');
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zip.avail_in = static_cast<uInt>(text.size());
    zip.next_out = reinterpret_cast<Bytef*>(member.data());
    zip.avail_out = static_cast<uInt>(member.size());
    const int status = deflate(&zip, Z_FINISH);
    member.resize(status == Z_STREAM_END ? zip.total_out : 0);
    deflateEnd(&zip);
    return member;  // empty when the memory for it was lacking
}

}  // namespace

ParallelGzipFile::Buffer::Buffer(int fd, unsigned threads)
    : fd(fd), threads(threads < 1 ? 1 : threads) {
    block.reserve(block_size);
}

ParallelGzipFile::ParallelGzipFile(int fd, unsigned threads)
    : buffer_(fd, threads), stream_(&buffer_) {}

ParallelGzipFile::~ParallelGzipFile() {
    // Whatever is compressing is waited for; nothing more is written.
    for (std::future<std::string>& member : buffer_.members)
        member.wait();
}

void ParallelGzipFile::Buffer::write_oldest() {
    const std::string member = members.front().get();
    members.pop_front();
    if (error != 0) return;
    if (member.empty()) {
        error = ENOMEM;
        return;
    }
    for (std::size_t at = 0; at < member.size();) {
        const ssize_t written = ::write(fd, member.data() + at, member.size() - at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            return;
        }
        at += static_cast<std::size_t>(written);
    }
}

void ParallelGzipFile::Buffer::send_block() {
    if (block.empty()) return;
    members.push_back(
        std::async(std::launch::async, [text = std::move(block)] { return gzip_member(text); }));
    block = std::string();
    block.reserve(block_size);
    while (members.size() > threads)
        write_oldest();
}

ParallelGzipFile::Buffer::int_type ParallelGzipFile::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    block.push_back(traits_type::to_char_type(c));
    if (block.size() >= block_size) send_block();
    return error == 0 ? c : traits_type::eof();
}

std::streamsize ParallelGzipFile::Buffer::xsputn(const char* s, std::streamsize n) {
    block.append(s, static_cast<std::size_t>(n));
    if (block.size() >= block_size) send_block();
    return error == 0 ? n : 0;
}

int ParallelGzipFile::finish() {
    buffer_.send_block();
    while (!buffer_.members.empty())
        buffer_.write_oldest();
    if (buffer_.error != 0) stream_.setstate(std::ios::badbit);
    return buffer_.error;
}

}  // namespace vx

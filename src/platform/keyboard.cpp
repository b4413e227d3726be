#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vx {

namespace {

constexpr unsigned char esc = 0x1b;
constexpr unsigned char bel = 0x07;
constexpr TerminalKey incomplete{0, key_other};

unsigned char byte_at(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

bool is_parameter(unsigned char b) {
    return b >= 0x30 && b <= 0x3f;
}
bool is_intermediate(unsigned char b) {
    return b >= 0x20 && b <= 0x2f;
}
bool is_final(unsigned char b) {
    return b >= 0x40 && b <= 0x7e;
}

Key arrow(unsigned char final_byte) {
    switch (final_byte) {
        case 'A':
            return key_up;
        case 'B':
            return key_down;
        case 'C':
            return key_right;
        case 'D':
            return key_left;
        default:
            return key_other;
    }
}

// After ESC [ or ESC O: parameter bytes, intermediate bytes, one final byte. A byte that fits
// none of them ends a broken sequence just before it. Only the bare form (ESC [ C) is an arrow;
// with parameters (ESC [ 1 ; 5 C, Ctrl held) it is another key.
TerminalKey control_sequence(std::string_view bytes) {
    std::size_t i = 2;
    while (i < bytes.size() && is_parameter(byte_at(bytes, i)))
        ++i;
    while (i < bytes.size() && is_intermediate(byte_at(bytes, i)))
        ++i;
    if (i == bytes.size()) return incomplete;
    if (!is_final(byte_at(bytes, i))) return {i, key_other};
    return {i + 1, i == 2 ? arrow(byte_at(bytes, i)) : key_other};
}

// ESC ] and the other string introducers: everything up to BEL or ESC \ (terminal replies).
TerminalKey control_string(std::string_view bytes) {
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        if (byte_at(bytes, i) == bel) return {i + 1, key_other};
        if (byte_at(bytes, i) == esc) {
            if (i + 1 == bytes.size()) return incomplete;
            return {bytes[i + 1] == '\\' ? i + 2 : i, key_other};
        }
    }
    return incomplete;
}

TerminalKey escape_sequence(std::string_view bytes) {
    if (bytes.size() < 2) return incomplete;
    switch (bytes[1]) {
        case '[':
            // The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
            if (bytes.size() > 2 && bytes[2] == '[') {
                return bytes.size() > 3 ? TerminalKey{4, key_other} : incomplete;
            }
            return control_sequence(bytes);
        case 'O':
            return control_sequence(bytes);
        case ']':
        case 'P':
        case 'X':
        case '^':
        case '_':
            return control_string(bytes);
        default: {
            // Alt held: ESC before the key it modifies, whatever that key sends.
            const TerminalKey rest = decode_terminal_key(bytes.substr(1));
            if (rest.length == 0) return incomplete;
            return {rest.length + 1, key_other};
        }
    }
}

// A character of several bytes in UTF-8 is one key; a byte that starts none stays itself.
TerminalKey utf8_character(std::string_view bytes) {
    const unsigned char lead = byte_at(bytes, 0);
    const std::size_t followers = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
    std::size_t i = 1;
    while (i <= followers) {
        if (i == bytes.size()) return incomplete;
        if ((byte_at(bytes, i) & 0xc0) != 0x80) break;
        ++i;
    }
    return {i, i == 1 ? Key{lead} : key_other};
}

}  // namespace

TerminalKey decode_terminal_key(std::string_view bytes) {
    if (bytes.empty()) return incomplete;
    const unsigned char first = byte_at(bytes, 0);
    if (first == esc) return escape_sequence(bytes);
    if (first >= 0xc2 && first <= 0xf4) return utf8_character(bytes);
    return {1, Key{first}};
}

Key KeyQueue::readkey() {
    if (keys_.empty()) return 0;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

// Reads what is waiting without blocking. Returns false when nothing was read.
bool StreamKeyboard::read_waiting_bytes() {
    if (ended_ || pending_size_ == pending_.size()) return false;
    // A terminal that belongs to the foreground job is not ours to read: the read would stop us.
    if (terminal_ != nullptr && !terminal_->readable_now()) return false;
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready < 0) {
        if (errno != EINTR) ended_ = true;
        return false;
    }
    if (ready == 0) return false;
    if ((p.revents & (POLLIN | POLLHUP)) == 0) {
        ended_ = true;  // closed or invalid descriptor
        return false;
    }
    ssize_t n = read(fd_, pending_.data() + pending_size_, pending_.size() - pending_size_);
    if (n > 0) {
        pending_size_ += static_cast<std::size_t>(n);
        return true;
    }
    if (n == 0 || errno != EINTR) ended_ = true;
    return false;
}

void StreamKeyboard::drop_pending(std::size_t n) {
    std::memmove(pending_.data(), pending_.data() + n, pending_size_ - n);
    pending_size_ -= n;
    pending_since_ = -1;
}

// Makes the first whole key of the pending bytes the waiting key. A sequence still incomplete
// after `sequence_wait_ms` (a lone Esc, or a sequence cut short) is taken as it is.
bool StreamKeyboard::take_key() {
    if (pending_size_ == 0) return false;
    const std::string_view bytes(pending_.data(), pending_size_);
    TerminalKey key =
        terminal_ != nullptr ? decode_terminal_key(bytes) : TerminalKey{1, Key{byte_at(bytes, 0)}};
    if (key.length == 0) {
        const long long now = terminal_->now_ms();
        if (pending_since_ < 0) pending_since_ = now;
        const bool full = pending_size_ == pending_.size();
        if (!full && now - pending_since_ < sequence_wait_ms) return false;
        key = {pending_size_, key_other};
    }
    key_ = key.key;
    has_key_ = true;
    drop_pending(key.length);
    return true;
}

bool StreamKeyboard::keypressed() {
    if (window_ != nullptr && window_->keypressed()) return true;
    if (has_key_) return true;
    read_waiting_bytes();
    return take_key();
}

Key StreamKeyboard::readkey() {
    if (window_ != nullptr && window_->keypressed()) return window_->readkey();
    if (!has_key_ && !keypressed()) return 0;
    has_key_ = false;
    return key_;
}

bool StreamKeyboard::wait_for_key(int milliseconds) {
    if (window_ != nullptr && !window_->ended()) return false;
    if (ended_ || pending_size_ == pending_.size()) return false;
    if (terminal_ != nullptr && !terminal_->readable_now()) return false;
    // The rest of an incomplete sequence may never come: wait no longer than it is given.
    long long wait = milliseconds;
    if (pending_since_ >= 0)
        wait = std::clamp(sequence_wait_ms - (terminal_->now_ms() - pending_since_), 0LL, wait);
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(wait));  // a signal ends it early, as a key may
    return true;
}

bool StreamKeyboard::ended() {
    if (keypressed()) return false;
    return ended_ && pending_size_ == 0 && (window_ == nullptr || window_->ended());
}

}  // namespace vx

#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vx {

char KeyQueue::readkey() {
    if (keys_.empty()) return 0;
    char key = keys_.front();
    keys_.pop_front();
    return key;
}

bool StreamKeyboard::keypressed() {
    if (window_ != nullptr && window_->keypressed()) return true;
    if (has_key_) return true;
    if (ended_) return false;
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
    char byte = 0;
    ssize_t n = read(fd_, &byte, 1);
    if (n == 1) {
        has_key_ = true;
        key_ = byte;
        return true;
    }
    if (n == 0 || errno != EINTR) ended_ = true;
    return false;
}

char StreamKeyboard::readkey() {
    if (window_ != nullptr && window_->keypressed()) return window_->readkey();
    if (!has_key_ && !keypressed()) return 0;
    has_key_ = false;
    return key_;
}

bool StreamKeyboard::ended() {
    if (keypressed()) return false;
    return ended_ && (window_ == nullptr || window_->ended());
}

}  // namespace vx

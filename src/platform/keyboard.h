#pragma once

#include <deque>

namespace vx {

// Keys waiting to be read; `keypressed` never blocks.
class Keyboard {
  public:
    virtual ~Keyboard() = default;
    virtual bool keypressed() = 0;
    // The waiting key; call only after keypressed() said one is there.
    virtual char readkey() = 0;
    // No key is waiting and none can come any more: whoever waits for one would wait for ever.
    virtual bool ended() { return false; }
};

// Keys queued by someone else, such as the graphics window.
class KeyQueue : public Keyboard {
  public:
    void push(char key) { keys_.push_back(key); }
    bool keypressed() override { return !keys_.empty(); }
    char readkey() override;
    // Keys can come while the source that pushes them (a window) is open.
    void set_source_open(bool open) { source_open_ = open; }
    bool ended() override { return keys_.empty() && !source_open_; }

  private:
    std::deque<char> keys_;
    bool source_open_ = false;
};

// Keys from a file descriptor (standard input): each byte is a key. At the end of the input, or
// when it cannot be read, no key is ever waiting. Keys of an attached queue (the window) come
// first.
class StreamKeyboard : public Keyboard {
  public:
    explicit StreamKeyboard(int fd) : fd_(fd) {}
    void attach(Keyboard* window_keys) { window_ = window_keys; }
    bool keypressed() override;
    char readkey() override;
    bool ended() override;

  private:
    int fd_;
    bool ended_ = false;
    bool has_key_ = false;
    char key_ = 0;
    Keyboard* window_ = nullptr;
};

}  // namespace vx

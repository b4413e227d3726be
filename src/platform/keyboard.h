#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string_view>

namespace vx {

// A key as the game reads it. 0..255 is a byte as typed: a letter, a digit, a control character.
// Above 255 are the keys that a terminal sends as a sequence of bytes: the four arrows each have
// a name of their own, and every other sequence (function keys, keys held with Shift, Ctrl or Alt,
// a lone Esc) is `key_other`. No named key equals a byte, so none of them is ever Q or N.
using Key = int;
inline constexpr Key key_other = 256;
inline constexpr Key key_up = 257;
inline constexpr Key key_down = 258;
inline constexpr Key key_right = 259;
inline constexpr Key key_left = 260;

// Keys waiting to be read; `keypressed` never blocks.
class Keyboard {
  public:
    virtual ~Keyboard() = default;
    virtual bool keypressed() = 0;
    // The waiting key; call only after keypressed() said one is there.
    virtual Key readkey() = 0;
    // No key is waiting and none can come any more: whoever waits for one would wait for ever.
    virtual bool ended() { return false; }
    // Waits on the keys' own source until a key may be waiting, at most `milliseconds`; false,
    // at once, when this keyboard cannot wait so (the caller waits another way).
    virtual bool wait_for_key(int /*milliseconds*/) { return false; }
};

// Keys queued by someone else, such as the graphics window.
class KeyQueue : public Keyboard {
  public:
    void push(Key key) { keys_.push_back(key); }
    bool keypressed() override { return !keys_.empty(); }
    Key readkey() override;
    // Keys can come while the source that pushes them (a window) is open.
    void set_source_open(bool open) { source_open_ = open; }
    bool ended() override { return keys_.empty() && !source_open_; }

  private:
    std::deque<Key> keys_;
    bool source_open_ = false;
};

// The first key of the bytes a terminal sent: how many bytes it takes, and which key they are.
// `length` is 0 when the bytes are the start of a sequence that is not complete yet.
struct TerminalKey {
    std::size_t length;
    Key key;
};
TerminalKey decode_terminal_key(std::string_view bytes);

// What the keyboard needs to know of the terminal on its input.
class TerminalInput {
  public:
    virtual ~TerminalInput() = default;
    // The run is in the terminal's foreground, so reading neither stops it nor takes keys meant
    // for someone else.
    virtual bool readable_now() = 0;
    // Milliseconds on a steady clock: a sequence that stays incomplete this long is complete.
    virtual long long now_ms() const = 0;
};

// Keys from a file descriptor (standard input). From a pipe or a file each byte is a key; at the
// end of the input, or when it cannot be read, no key is ever waiting. From a terminal
// (`terminal` given) a key is a whole sequence, and while the run is not in the terminal's
// foreground no key is waiting. Keys of an attached queue (the window) come first.
class StreamKeyboard : public Keyboard {
  public:
    explicit StreamKeyboard(int fd, TerminalInput* terminal = nullptr)
        : fd_(fd), terminal_(terminal) {}
    void attach(Keyboard* window_keys) { window_ = window_keys; }
    bool keypressed() override;
    Key readkey() override;
    bool ended() override;
    // Waits on the descriptor itself, so that a key ends the wait as it comes; not while an
    // attached window is open, whose events its own wait takes.
    bool wait_for_key(int milliseconds) override;

    // A sequence whose end has not come after this long ends where it is (a lone Esc).
    static constexpr long long sequence_wait_ms = 100;

  private:
    bool read_waiting_bytes();
    bool take_key();
    void drop_pending(std::size_t n);

    int fd_;
    TerminalInput* terminal_;
    bool ended_ = false;
    bool has_key_ = false;
    Key key_ = 0;
    Keyboard* window_ = nullptr;
    // Bytes read but not yet taken as keys, and when the first of them began to wait.
    std::array<char, 256> pending_{};
    std::size_t pending_size_ = 0;
    long long pending_since_ = -1;
};

}  // namespace vx

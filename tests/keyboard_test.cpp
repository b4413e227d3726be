#include "platform/keyboard.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vx {
namespace {

struct Sequence {
    const char* what;
    std::string bytes;
    TerminalKey first;
};

// What terminals send, each taken whole: the arrows by name, everything else as one other key.
const std::vector<Sequence> sequences = {
    {"letter", "q", {1, 'q'}},
    {"letter before an arrow", "n\x1b[A", {1, 'n'}},
    {"control character", "\x03", {1, 3}},
    {"byte that starts no character", "\x80q", {1, 0x80}},
    {"up", "\x1b[A", {3, key_up}},
    {"down", "\x1b[B", {3, key_down}},
    {"right", "\x1b[Cq", {3, key_right}},
    {"left", "\x1b[D", {3, key_left}},
    {"left in application mode", "\x1bOD", {3, key_left}},
    {"Ctrl+Left", "\x1b[1;5D", {6, key_other}},
    {"F1", "\x1bOP", {3, key_other}},
    {"F2 ends in Q", "\x1bOQq", {3, key_other}},
    {"F4", "\x1bOS", {3, key_other}},
    {"F5", "\x1b[15~", {5, key_other}},
    {"Shift+F5", "\x1b[15;2~", {7, key_other}},
    {"Linux console F1", "\x1b[[Aq", {4, key_other}},
    {"Alt+q", "\x1bqq", {2, key_other}},
    {"Alt+Up", "\x1b\x1b[A", {4, key_other}},
    {"Esc and a broken sequence", "\x1b[1\x03", {3, key_other}},
    {"a reply ended by BEL", "\x1b]11;rgb:0/0/0\x07q", {15, key_other}},
    {"a reply ended by ESC \\", "\x1bP1$r\x1b\\q", {7, key_other}},
    {"e acute", "\xc3\xa9q", {2, key_other}},
    {"euro sign", "\xe2\x82\xac", {3, key_other}},
    {"a lone lead byte", "\xc3q", {1, 0xc3}},
};

TEST(TerminalKeys, EachSequenceIsOneKey) {
    for (const Sequence& s : sequences) {
        const TerminalKey key = decode_terminal_key(s.bytes);
        EXPECT_EQ(key.length, s.first.length) << s.what;
        EXPECT_EQ(key.key, s.first.key) << s.what;
    }
}

TEST(TerminalKeys, AnUnfinishedSequenceWaits) {
    for (const char* start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b\x1b",
                              "\x1b]0;t", "\x1b]0;t\x1b", "\xe2\x82"}) {
        EXPECT_EQ(decode_terminal_key(start).length, 0u) << start + 1;
    }
}

// A terminal whose clock and foreground the test sets.
struct FakeTerminal : TerminalInput {
    bool readable_now() override { return foreground; }
    long long now_ms() const override { return now; }
    bool foreground = true;
    long long now = 1000;
};

class KeyboardOnPipe : public ::testing::Test {
  protected:
    KeyboardOnPipe() { EXPECT_EQ(pipe(fds_), 0); }
    ~KeyboardOnPipe() override {
        close(fds_[0]);
        if (fds_[1] >= 0) close(fds_[1]);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_input() {
        close(fds_[1]);
        fds_[1] = -1;
    }
    // Every key waiting now.
    static std::vector<Key> keys(Keyboard& keyboard) {
        std::vector<Key> read;
        while (keyboard.keypressed())
            read.push_back(keyboard.readkey());
        return read;
    }
    int input() const { return fds_[0]; }

  private:
    int fds_[2] = {-1, -1};
};

TEST_F(KeyboardOnPipe, FromAPipeEveryByteIsAKey) {
    StreamKeyboard keyboard(input());
    send("\x1bOQn");
    EXPECT_EQ(keys(keyboard), (std::vector<Key>{0x1b, 'O', 'Q', 'n'}));
    close_input();
    EXPECT_FALSE(keyboard.keypressed());
}

TEST_F(KeyboardOnPipe, FromATerminalASequenceIsOneKey) {
    FakeTerminal terminal;
    StreamKeyboard keyboard(input(), &terminal);
    send("\x1bOQ\x1b[Dq\x1b[1;2Cn");
    EXPECT_EQ(keys(keyboard), (std::vector<Key>{key_other, key_left, 'q', key_other, 'n'}));
}

TEST_F(KeyboardOnPipe, ALoneEscIsAKeyOnceTheSequenceWaitIsOver) {
    FakeTerminal terminal;
    StreamKeyboard keyboard(input(), &terminal);
    send("\x1b");
    EXPECT_TRUE(keys(keyboard).empty());
    terminal.now += StreamKeyboard::sequence_wait_ms - 1;
    EXPECT_TRUE(keys(keyboard).empty());
    terminal.now += 1;
    EXPECT_EQ(keys(keyboard), std::vector<Key>{key_other});
    send("q");
    EXPECT_EQ(keys(keyboard), std::vector<Key>{'q'});
}

TEST_F(KeyboardOnPipe, ASequenceInTwoPiecesIsStillOneKey) {
    FakeTerminal terminal;
    StreamKeyboard keyboard(input(), &terminal);
    send("\x1bO");
    EXPECT_TRUE(keys(keyboard).empty());
    terminal.now += StreamKeyboard::sequence_wait_ms / 2;
    send("Q");
    EXPECT_EQ(keys(keyboard), std::vector<Key>{key_other});
}

TEST_F(KeyboardOnPipe, NothingIsReadWhileTheRunIsInTheBackground) {
    FakeTerminal terminal;
    terminal.foreground = false;
    StreamKeyboard keyboard(input(), &terminal);
    send("q");
    EXPECT_TRUE(keys(keyboard).empty());
    terminal.foreground = true;
    EXPECT_EQ(keys(keyboard), std::vector<Key>{'q'});
}

TEST_F(KeyboardOnPipe, WindowKeysComeFirst) {
    FakeTerminal terminal;
    StreamKeyboard keyboard(input(), &terminal);
    KeyQueue window;
    keyboard.attach(&window);
    send("q");
    window.push('N');
    EXPECT_EQ(keys(keyboard), (std::vector<Key>{'N', 'q'}));
}

// The wait is on the input itself: a key typed while it waits ends it (a wait of an hour, so
// that a sleep in its place would hold the test), and so does its end.
TEST_F(KeyboardOnPipe, AKeyEndsTheWaitAsItComes) {
    FakeTerminal terminal;
    StreamKeyboard keyboard(input(), &terminal);
    constexpr int hour_ms = 3'600'000;
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        send("q");
    });
    EXPECT_TRUE(keyboard.wait_for_key(hour_ms));
    typist.join();
    EXPECT_EQ(keys(keyboard), std::vector<Key>{'q'});
    // An Esc waits only for what is left of its sequence's time.
    send("\x1b");
    EXPECT_TRUE(keys(keyboard).empty());
    terminal.now += StreamKeyboard::sequence_wait_ms;
    EXPECT_TRUE(keyboard.wait_for_key(hour_ms));
    EXPECT_EQ(keys(keyboard), std::vector<Key>{key_other});
    close_input();
    EXPECT_TRUE(keyboard.wait_for_key(hour_ms));
    EXPECT_TRUE(keyboard.ended());
}

// Where the input cannot be waited on, the keyboard says so at once and the caller waits
// another way: in the background (a read would stop the run), with a window open (its events),
// after the end.
TEST_F(KeyboardOnPipe, NoWaitInTheBackgroundWithAWindowOpenOrAfterTheEnd) {
    FakeTerminal terminal;
    StreamKeyboard keyboard(input(), &terminal);
    KeyQueue window;
    keyboard.attach(&window);
    terminal.foreground = false;
    EXPECT_FALSE(keyboard.wait_for_key(3'600'000));
    terminal.foreground = true;
    window.set_source_open(true);
    EXPECT_FALSE(keyboard.wait_for_key(3'600'000));
    window.set_source_open(false);
    close_input();
    EXPECT_FALSE(keyboard.keypressed());
    EXPECT_FALSE(keyboard.wait_for_key(3'600'000));
}

}  // namespace
}  // namespace vx

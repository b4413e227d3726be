// Runs build/varkonix on a pseudo-terminal: keys, what files may write on the terminal, and
// every way out, stop and continue leaving the terminal as it found it.
#include <signal.h>
#include <string.h>

#include <gtest/gtest.h>

#include <string>

#include "fakes/pty_run.h"
#include "fakes/temp_dir.h"

namespace vx {
namespace {

using fake::ends_with;
using fake::PtyRun;

fake::PtyOptions battle(const std::string& config, bool background = false) {
    return {VARKONIX_BINARY, {config}, VARKONIX_FIXTURES "/terminal", background};
}

// With the status rows on screen the cursor rests on their first row: it goes 5 rows down and
// to a line of its own (the terminal puts a CR before the LF), then colours and the cursor are
// reset.
const std::string left_below_the_rows = "\x1b[5B\r\r\n\x1b[0m\x1b[?25h";

// The seed of the run is named last, so that the run can be played again.
TEST(Terminal, SignalsRestoreTheTerminalLeaveTheCursorBelowTheRowsAndNameTheSeed) {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        fake::PtyOptions options = battle("idle.cfg");
        options.args.insert(options.args.begin(), {"--seed", "77"});
        PtyRun run(options);
        ASSERT_TRUE(run.read_until("Heat:")) << run.output();
        EXPECT_TRUE(run.in_game_mode());
        run.signal(s);
        EXPECT_EQ(run.finish(), 128 + s) << strsignal(s);
        EXPECT_TRUE(run.settings_restored()) << strsignal(s);
        EXPECT_TRUE(ends_with(run.output(), left_below_the_rows + "varkonix: seed 77\r\n"))
            << strsignal(s)
            << testing::PrintToString(run.output().substr(run.output().size() - 30));
    }
}

// A trace on the terminal that shows the status rows would tear them apart: it is refused, with
// the way to have it.
TEST(Terminal, ATraceOverTheStatusRowsIsRefusedWithAHint) {
    fake::PtyOptions options = battle("idle.cfg");
    options.args.insert(options.args.begin(), {"--trace", "1"});
    PtyRun run(options);
    EXPECT_EQ(run.finish(), 64) << run.output();
    EXPECT_NE(run.output().find("--trace: the trace would overwrite the status rows on this "
                                "terminal; write it with --trace-file FILE"),
              std::string::npos)
        << run.output();
    EXPECT_TRUE(run.settings_restored());
}

// As under nohup: the tests themselves ignore the signals, the run still gets them.
TEST(Terminal, SignalsReachTheRunWhateverTheTestsIgnore) {
    for (int s : {SIGHUP, SIGINT, SIGTERM})
        signal(s, SIG_IGN);
    PtyRun run(battle("idle.cfg"));
    ASSERT_TRUE(run.read_until("Heat:")) << run.output();
    run.signal(SIGHUP);
    EXPECT_EQ(run.finish(), 128 + SIGHUP);
    EXPECT_TRUE(run.settings_restored());
}

TEST(Terminal, QuitKeyEndsTheRunNormallyAndRestoresTheTerminal) {
    PtyRun run(battle("idle.cfg"));
    ASSERT_TRUE(run.read_until("Heat:")) << run.output();
    EXPECT_TRUE(run.in_game_mode());
    run.type("q");
    EXPECT_EQ(run.finish(), 0) << run.output();
    EXPECT_TRUE(run.settings_restored());
    EXPECT_NE(run.output().find("Varkonix v2.00"), std::string::npos);
    EXPECT_TRUE(ends_with(run.output(), "\x1b[0m"))
        << run.output().substr(run.output().size() - 40);
}

TEST(Terminal, SequencesAreKeysThatNeverQuit) {
    PtyRun run(battle("idle.cfg"));
    ASSERT_TRUE(run.read_until("Heat:")) << run.output();
    // F1..F4 (F2 ends in Q), the arrows in both modes, with Ctrl, Alt+q and Alt+n, a lone Esc.
    for (const char* key : {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[A", "\x1b[B", "\x1b[C",
                            "\x1b[D", "\x1bOA", "\x1b[1;5D", "\x1b[[B", "\x1bq", "\x1bn", "\x1b"}) {
        run.type(key);
        run.read_for(150);  // longer than a lone Esc waits: each sequence arrives on its own
    }
    // Rows keep coming: the run goes on, still in the first match.
    const int rows = run.count("Heat:");
    ASSERT_TRUE(run.read_until("Heat:", rows + 2)) << run.output();
    EXPECT_EQ(run.output().find("Match #2"), std::string::npos);
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
}

// The tick named by the last note "Match 1 - tick N - ... - paused" in the output.
long paused_tick(const std::string& output) {
    const std::size_t at = output.rfind("Match 1 - tick ");
    if (at == std::string::npos) return -1;
    return std::stol(output.substr(at + 15));
}

TEST(Terminal, ArrowKeysStepForwardAndBackWhilePaused) {
    PtyRun run(battle("idle.cfg"));
    ASSERT_TRUE(run.read_until("Heat:")) << run.output();
    run.type(" ");
    ASSERT_TRUE(run.read_until(" - delay 0.01 s - paused")) << run.output();
    const long paused = paused_tick(run.output());
    ASSERT_GT(paused, 0) << run.output();
    const std::string later = "Match 1 - tick " + std::to_string(paused + 1) + " - ";
    run.type("\x1b[C");
    ASSERT_TRUE(run.read_until(later)) << run.output();
    run.type("\x1b[C");
    ASSERT_TRUE(run.read_until("Match 1 - tick " + std::to_string(paused + 2) + " - "));
    run.type("\x1b[D");
    ASSERT_TRUE(run.read_until(later, 2)) << run.output();
    EXPECT_EQ(paused_tick(run.output()), paused + 1);
    run.type(" q");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_TRUE(run.settings_restored());
}

TEST(Terminal, CtrlZRestoresTheTerminalAndContinuingSetsItUpAndRedraws) {
    PtyRun run(battle("still.cfg"));
    ASSERT_TRUE(run.read_until("Heat:")) << run.output();
    EXPECT_TRUE(run.in_game_mode());
    run.type("\x1a");
    ASSERT_TRUE(run.wait_stopped());
    run.read_for(100);
    EXPECT_TRUE(run.settings_restored());
    EXPECT_TRUE(ends_with(run.output(), left_below_the_rows));

    run.signal(SIGCONT);
    ASSERT_TRUE(run.wait_stopped(false));
    // The rows come back at once, although the next refresh is minutes away.
    ASSERT_TRUE(run.read_until("Heat:", 2)) << run.output();
    EXPECT_TRUE(run.in_game_mode());
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_TRUE(run.settings_restored());
}

TEST(Terminal, BackgroundRunLeavesTheTerminalAloneAndIsNotStopped) {
    PtyRun run(battle("idle.cfg", true));
    ASSERT_TRUE(run.read_until("Heat:")) << run.output();
    run.type("q");  // for the foreground job, not for this run
    ASSERT_TRUE(run.read_until("Heat:", run.count("Heat:") + 3)) << run.output();
    EXPECT_TRUE(run.wait_stopped(false, 0));
    EXPECT_FALSE(run.in_game_mode());
    EXPECT_TRUE(run.settings_restored());
    run.signal(SIGTERM);
    EXPECT_EQ(run.finish(), 128 + SIGTERM);
    EXPECT_TRUE(run.settings_restored());
}

// A robot whose name and listing hold control characters: on the terminal they are shown, not
// obeyed.
TEST(Terminal, ControlCharactersFromFilesAreShownInCaretForm) {
    fake::TempDir dir;
    const std::string name = "A\x1b[2JB";
    dir.write(name + ".VX", "; \x1b]0;title\x07 \x1b[31mred\x7f\ttab\r\n:1\r\nGOTO 1\r\n");
    dir.write("Idler.VX", ":1\nGOTO 1\n");
    dir.write("controls.cfg", "-GN\n-TN\n-D1\n" + name + "\nIdler\n");
    PtyRun run({VARKONIX_BINARY, {"controls.cfg"}, dir.path(), false});
    ASSERT_TRUE(run.read_until("Heat:")) << run.output();
    run.type("q");
    EXPECT_EQ(run.finish(), 0);
    const std::string& out = run.output();
    EXPECT_NE(out.find("(A^[[2JB.VX)"), std::string::npos) << out;                     // heading
    EXPECT_NE(out.find("; ^[]0;title^G ^[[31mred^?^Itab"), std::string::npos) << out;  // listing
    EXPECT_NE(out.find("#1 A^[[2JB"), std::string::npos) << out;                       // status
    for (const char* command : {"\x1b[2J", "\x1b]0", "\x1b[31m", "\x7f", "\t"})
        EXPECT_EQ(out.find(command), std::string::npos) << command + 1;
}

}  // namespace
}  // namespace vx

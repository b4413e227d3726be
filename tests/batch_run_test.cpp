// Whole batch runs of build/varkonix on the sample robots: the same results on any number of
// threads, shards that merge into the whole run, and what a person sees on the way.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "fakes/temp_dir.h"
#include "series/fingerprint.h"
#include "series/results_file.h"

namespace vx {
namespace {

const std::string binary = VARKONIX_BINARY;
const std::string in_examples = std::string("cd ") + VARKONIX_EXAMPLES + " && ";
const std::string batch = binary + " --batch --seed 424242 ";

fake::CommandResult run(const std::string& command) {
    return fake::run_command(in_examples + "timeout 120 " + command);
}

TEST(BatchRun, EveryNumberOfJobsPrintsTheSame) {
    const fake::CommandResult one = run(batch + "--matches 60 --jobs 1 tournament.cfg 2>&1");
    const fake::CommandResult eight = run(batch + "--matches 60 --jobs 8 tournament.cfg 2>&1");
    EXPECT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(one.output, eight.output);
    EXPECT_NE(one.output.find("Statistics of 60 matches, seed 424242"), std::string::npos);
    EXPECT_EQ(one.output.find("Robot #1"), std::string::npos);  // no listing
    EXPECT_EQ(one.output.find("Match #"), std::string::npos);   // no status rows
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Matches of ten ticks hand over a record every few microseconds: the order of the results
// must not depend on which thread finished first.
TEST(BatchRun, ShortMatchesGiveTheSameResultsOnEveryNumberOfJobs) {
    fake::TempDir dir;
    std::string first_report;
    std::string first_results;
    for (const char* jobs : {"1", "8", "3"}) {
        const std::string results = dir.path() + "/r" + jobs + ".jsonl";
        const fake::CommandResult r = run(batch + "--matches 5000 --max-ticks 10 --jobs " + jobs +
                                          " --results " + results + " tournament.cfg");
        ASSERT_EQ(r.status, 0) << jobs;
        if (first_report.empty()) {
            first_report = r.output;
            first_results = file_text(results);
            EXPECT_NE(first_results.find("{\"matches\":5000,\"type\":\"end\"}\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(r.output, first_report) << jobs;
            EXPECT_TRUE(file_text(results) == first_results) << jobs;
        }
    }
}

// The page of a run is made of what the run tallies, never of the order in which matches
// finished: the same on any number of threads and from merged shards, with the printed report
// as it is without a page.
TEST(BatchRun, ThePageIsTheSameOnEveryNumberOfJobsAndFromMergedShards) {
    fake::TempDir dir;
    const std::string run_of = batch + "--matches 40 --max-ticks 3000 ";
    const fake::CommandResult plain = run(run_of + "tournament.cfg");
    const fake::CommandResult one =
        run(run_of + "--jobs 1 --report-html " + dir.path() + "/one.html tournament.cfg");
    const fake::CommandResult eight =
        run(run_of + "--jobs 8 --report-html " + dir.path() + "/eight.html tournament.cfg");
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(one.output, plain.output);
    EXPECT_EQ(eight.output, plain.output);
    const std::string page = file_text(dir.path() + "/one.html");
    EXPECT_NE(page.find("<svg id=\"lengths\""), std::string::npos);
    EXPECT_TRUE(file_text(dir.path() + "/eight.html") == page);
    std::string shards;
    for (const char* k : {"1", "2", "3"}) {
        const std::string file = dir.path() + "/s" + k + ".jsonl";
        ASSERT_EQ(run(run_of + "--shard " + k + "/3 --results " + file + " tournament.cfg").status,
                  0);
        shards += " " + file;
    }
    const fake::CommandResult merged =
        run(binary + " --merge" + shards + " --report-html " + dir.path() + "/merged.html");
    ASSERT_EQ(merged.status, 0) << merged.output;
    EXPECT_TRUE(file_text(dir.path() + "/merged.html") == page);
}

std::vector<MatchRecord> read_file(const std::string& path) {
    std::ifstream in(path);
    std::vector<MatchRecord> records;
    read_results(in, path, [&](const MatchRecord& r) { records.push_back(r); });
    return records;
}

// "2 87" for a match that robot 2 won with 87% armor left, "nobody" for one nobody won.
std::string outcome(const MatchRecord& r) {
    return r.winner == 0
               ? "nobody"
               : std::to_string(r.winner) + " " + std::to_string(r.robots[r.winner].armor);
}

// The outcome of every match an ordinary run reports, in order, as outcome() gives it: "The
// winner is NAME #r (armor%)." or "Nobody wins!" after each match.
std::vector<std::string> reported_outcomes(const std::string& output) {
    std::vector<std::string> seen;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t hash = line.rfind(" #");
        if (line == "Nobody wins!") {
            seen.push_back("nobody");
        } else if (line.starts_with("The winner is ") && line.ends_with("%).") &&
                   hash != std::string::npos) {
            const std::size_t open = line.find(" (", hash);
            seen.push_back(line.substr(hash + 2, open - hash - 2) + " " +
                           line.substr(open + 2, line.size() - open - 5));
        }
    }
    return seen;
}

const std::string six_robots =
    "-GN\n-TN\n-Q\n-R8\nSniper\nRammer\nDuellist\nCrawler\nDodger\nHunter\n";

TEST(BatchRun, EachMatchEndsAsInAnOrdinaryRunWithTheSameSeed) {
    fake::TempDir dir;
    const std::string config = dir.write("six.cfg", six_robots);
    const std::string results = dir.path() + "/r.jsonl";
    const fake::CommandResult b =
        run(batch + "--results " + results + " " + config + " >/dev/null 2>&1");
    ASSERT_EQ(b.status, 0);
    const std::vector<MatchRecord> records = read_file(results);
    ASSERT_EQ(records.size(), 8u);
    std::ifstream header_in(results);
    EXPECT_EQ(read_results(header_in, results, [](const MatchRecord&) {}).fingerprint,
              engine_identity().fingerprint);
    const fake::CommandResult ordinary =
        run(binary + " --seed 424242 --max-ticks 100000 " + config + " </dev/null 2>/dev/null");
    ASSERT_EQ(ordinary.status, 0);
    std::vector<std::string> seen = reported_outcomes(ordinary.output);
    seen.resize(std::min(seen.size(), records.size()));
    std::vector<std::string> expected;
    for (const MatchRecord& r : records)
        expected.push_back(outcome(r));
    EXPECT_EQ(seen, expected);
}

// --match K reaches every match of a batch, however long, and plays it as the batch did: the
// shards pick the batch's first and last match and those on either side of 16 bits and 32.
TEST(BatchRun, MatchKAloneIsTheBatchsMatchKForEveryK) {
    fake::TempDir dir;
    const std::string config = dir.write("six.cfg", six_robots);
    struct Case {
        std::uint64_t matches;
        const char* shard;
        std::vector<std::uint64_t> played;
    };
    const Case cases[] = {
        {100000, "1/65535", {1, 65536}},
        {100000, "65535/99999", {65535}},
        {100000, "100000/100000", {100000}},
        {4294967306, "11/4294967295", {11, 4294967306}},
    };
    for (const Case& c : cases) {
        const std::string results = dir.path() + "/r.jsonl";
        const std::string size = "--matches " + std::to_string(c.matches);
        ASSERT_EQ(run(batch + size + " --shard " + c.shard + " --results " + results + " " +
                      config + " >/dev/null 2>&1")
                      .status,
                  0)
            << c.shard;
        const std::vector<MatchRecord> records = read_file(results);
        ASSERT_EQ(records.size(), c.played.size()) << c.shard;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::uint64_t k = c.played[i];
            ASSERT_EQ(records[i].number, k);
            const fake::CommandResult alone =
                run(binary + " --seed 424242 --max-ticks 100000 " + size + " --match " +
                    std::to_string(k) + " " + config + " </dev/null 2>/dev/null");
            ASSERT_EQ(alone.status, 0) << k;
            EXPECT_NE(alone.output.find("Match #" + std::to_string(k) + "\n"), std::string::npos);
            EXPECT_EQ(reported_outcomes(alone.output),
                      std::vector<std::string>{outcome(records[i])})
                << k;
        }
    }
    // Beyond the batch's size, and a run of more matches than 16 bits count that would play
    // them all.
    for (const char* options : {"--matches 100000 --match 100001", "--matches 65536"}) {
        const fake::CommandResult r =
            run(binary + " --seed 1 " + options + " " + config + " </dev/null 2>&1");
        EXPECT_EQ(r.status, 64) << options;
        EXPECT_EQ(r.output.find("Match #"), std::string::npos) << options;
    }
}

// The whole run's report, and the shards' results merged, the shards played by `play_shards`
// into dir/sK.jsonl, or dir/sK.jsonl.gz for the shards K in `compressed`.
void expect_shards_merge_into_the_whole_run(const std::string& play_shards,
                                            const fake::TempDir& dir,
                                            const std::vector<int>& compressed = {}) {
    const fake::CommandResult whole = run(batch + "--matches 30 tournament.cfg");
    ASSERT_EQ(whole.status, 0);
    const fake::CommandResult shards = run(play_shards);
    ASSERT_EQ(shards.status, 0) << shards.output;
    std::string files;
    for (int k : {3, 1, 4, 2}) {
        const bool gz = std::find(compressed.begin(), compressed.end(), k) != compressed.end();
        files += " " + dir.path() + "/s" + std::to_string(k) + (gz ? ".jsonl.gz" : ".jsonl");
    }
    const fake::CommandResult merged = run(binary + " --merge" + files);
    EXPECT_EQ(merged.status, 0);
    EXPECT_EQ(merged.output, whole.output);
}

TEST(BatchRun, CompressedShardsMergeWithPlainOnes) {
    fake::TempDir dir;
    std::string commands = "true";
    for (int k = 1; k <= 4; ++k) {
        const std::string name = dir.path() + "/s" + std::to_string(k) + ".jsonl";
        commands += " && " + batch + "--matches 30 --shard " + std::to_string(k) + "/4 --results " +
                    name + (k % 2 == 1 ? ".gz" : "") + " tournament.cfg >/dev/null";
    }
    expect_shards_merge_into_the_whole_run(commands, dir, {1, 3});
    // Told apart by its first bytes, from standard input too.
    const std::string s = dir.path() + "/s";
    const fake::CommandResult piped = run(binary + " --merge - " + s + "2.jsonl " + s +
                                          "3.jsonl.gz " + s + "4.jsonl < " + s + "1.jsonl.gz");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.output, run(batch + "--matches 30 tournament.cfg").output);
    // Written compressed, and read back by any gzip reader.
    EXPECT_EQ(run("gzip -t " + dir.path() + "/s1.jsonl.gz").status, 0);
    const fake::CommandResult unpacked = run("gzip -dc " + dir.path() + "/s3.jsonl.gz | wc -l");
    EXPECT_EQ(unpacked.output, "9\n");  // header, 7 matches, end
}

TEST(BatchRun, FourShardsThroughGnuParallel) {
    if (fake::run_command("command -v parallel >/dev/null").status != 0) {
        GTEST_SKIP() << "GNU parallel is not installed";
    }
    fake::TempDir dir;
    expect_shards_merge_into_the_whole_run("parallel --will-cite -j4 " + batch +
                                               "--matches 30 --shard {}/4 --results " + dir.path() +
                                               "/s{}.jsonl tournament.cfg '>/dev/null' ::: 1 2 3 4",
                                           dir);
}

TEST(BatchRun, MergeRefusesAShardOfAnotherRunAndATruncatedFile) {
    fake::TempDir dir;
    const std::string s1 = dir.path() + "/s1.jsonl";
    const std::string other = dir.path() + "/other.jsonl";
    ASSERT_EQ(
        run(batch + "--matches 6 --shard 1/2 --results " + s1 + " duel.cfg >/dev/null").status, 0);
    ASSERT_EQ(run(binary + " --batch --seed 1 --matches 6 --shard 2/2 --results " + other +
                  " duel.cfg >/dev/null")
                  .status,
              0);
    const fake::CommandResult mixed = run(binary + " --merge " + s1 + " " + other + " 2>&1");
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.output, "varkonix: " + other + ":1: a shard of another run than " + s1 +
                                " (the seed differs)\nvarkonix: --merge: shard 2 of 2 is "
                                "missing\nvarkonix: --merge: shards to play again: 2 of 2\n");
    // The first match line cut in the middle.
    std::ifstream in(s1);
    std::string header;
    std::string match;
    std::getline(in, header);
    std::getline(in, match);
    const std::string cut =
        dir.write("cut.jsonl", header + "\n" + match.substr(0, match.size() / 2));
    const fake::CommandResult truncated = run(binary + " --merge " + cut + " 2>&1");
    EXPECT_EQ(truncated.status, 1);
    EXPECT_EQ(truncated.output, "varkonix: --merge: shard 2 of 2 is missing\nvarkonix: " + cut +
                                    ":2: not a JSON line (broken or cut short)\nvarkonix: --merge: "
                                    "shards to play again: 1,2 of 2\n");
}

TEST(BatchRun, TheTickLimitEndsAnOrdinaryRunsMatchToo) {
    fake::TempDir dir;
    const std::string config = dir.write("wait.cfg", "-GN\n-TN\n-Q\n-R2\nWaiter\nWaiter\n");
    const fake::CommandResult r =
        fake::run_command(std::string("cd ") + VARKONIX_FIXTURES + " && timeout 60 " + binary +
                          " --max-ticks 30 " + config + " </dev/null");
    EXPECT_EQ(r.status, 0);
    // Each match, the last one again, and the wins table: nobody.
    std::size_t nobody = 0;
    for (std::size_t at = r.output.find("Nobody wins!"); at != std::string::npos;
         at = r.output.find("Nobody wins!", at + 1)) {
        ++nobody;
    }
    EXPECT_EQ(nobody, 4u) << r.output;
    EXPECT_NE(r.output.find("Match #2\n"), std::string::npos);
}

TEST(BatchRun, BadNumbersAreUsageErrors) {
    for (const char* options : {"--shard 0/4", "--shard 5/4", "--shard 2", "--jobs 0",
                                "--matches -1", "--max-ticks 0", "--matches x"}) {
        const fake::CommandResult r =
            run(binary + " --batch " + options + " duel.cfg 2>&1 >/dev/null");
        EXPECT_EQ(r.status, 64) << options;
        EXPECT_NE(r.output.find("try varkonix --help"), std::string::npos) << options << r.output;
    }
    for (const char* options : {"--jobs 2", "--results x", "--shard 1/2", "--batch --match 2",
                                "--batch --check", "--batch --gif x.gif"}) {
        EXPECT_EQ(run(binary + " " + options + " duel.cfg >/dev/null 2>&1").status, 64) << options;
    }
}

TEST(BatchRun, ACompileErrorStopsTheRunWithItsMessageButNoListing) {
    const fake::CommandResult r = fake::run_command(std::string("cd ") + VARKONIX_FIXTURES +
                                                    "/typo && " + batch + "typo.cfg 2>&1");
    EXPECT_EQ(r.status, 1);
    // Where it lies and what is wrong, as an ordinary run says it.
    EXPECT_EQ(r.output,
              "\nVarkonix v2.00\n\n\nUnknown identifier \"FIER\".\n\nTypo.VX:2: error: \"FIER\" "
              "is no action, no condition after IF or AND, and no assignment (A=5)\n");
}

TEST(BatchRun, ARobotNotFoundNamesTheFolderLookedInAndNoConfigurationIsSaidOnce) {
    fake::TempDir dir;
    dir.write("lost.cfg", "Sniper\nNowhere\n");
    fake::CommandResult r =
        fake::run_command("cd " + dir.path() + " && " + batch + "lost.cfg 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "Sniper.VX: error: no such file in " + dir.path() + "\n");
    r = run(binary + " --batch 2>&1");
    EXPECT_EQ(r.status, 1);
    const std::string message = "Configuration file-name not specified.";
    EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(message), r.output.rfind(message)) << r.output;
}

// A results file is read from a regular file, standard input or a pipe; never from a directory
// or a device, and never further than the longest line a results file can hold.
TEST(BatchRun, MergeReadsFilesStandardInputAndPipesButNoDirectoryOrDevice) {
    fake::TempDir dir;
    const std::string whole = dir.path() + "/whole.jsonl";
    const fake::CommandResult played =
        run(batch + "--matches 6 --results " + whole + " duel.cfg 2>&1");
    ASSERT_EQ(played.status, 0);
    const std::string merge = binary + " --merge ";
    const fake::CommandResult file = run(merge + whole + " 2>&1");
    ASSERT_EQ(file.status, 0) << file.output;
    for (const std::string& other :
         {merge + "- <" + whole, "bash -c '" + merge + "<(cat " + whole + ")'"}) {
        const fake::CommandResult r = run(other + " 2>&1");
        EXPECT_EQ(r.status, 0) << other << "\n" << r.output;
        EXPECT_EQ(r.output, file.output) << other;
    }
    struct Refused {
        std::string arguments;
        std::string message;
    };
    const Refused refused[] = {
        {dir.path(), "cannot read " + dir.path() + ": Is a directory"},
        {"/dev/null", "cannot read /dev/null: Invalid argument"},
        {"- </dev/zero", "standard input:1: longer than 65536 bytes, more than any results line"},
    };
    for (const Refused& c : refused) {
        const fake::CommandResult r = run(merge + c.arguments + " 2>&1");
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_EQ(r.output, "varkonix: " + c.message + "\n") << c.arguments;
    }
}

// Runs a batch with standard error on a pseudo-terminal; returns what it wrote there.
std::string stderr_on_a_terminal() {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no pty";
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        const int null = open("/dev/null", O_WRONLY);
        if (dup2(slave, STDERR_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
            chdir(VARKONIX_EXAMPLES) != 0) {
            _exit(99);
        }
        execl(VARKONIX_BINARY, VARKONIX_BINARY, "--batch", "--matches", "300", "--jobs", "2",
              "tournament.cfg", static_cast<char*>(nullptr));
        _exit(98);
    }
    close(slave);
    std::string output;
    char chunk[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) break;
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0) break;  // the program's side has closed
        output.append(chunk, static_cast<std::size_t>(n));
    }
    close(master);
    waitpid(pid, nullptr, 0);
    return output;
}

TEST(BatchRun, TheProgressLineIsOnATerminalOnlyAndErasedAtTheEnd) {
    const std::string shown = stderr_on_a_terminal();
    EXPECT_EQ(shown.find("\r\x1b[K0/300 matches"), 0u) << shown;
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K");
    const fake::CommandResult piped = run(batch + "--matches 300 tournament.cfg 2>&1 >/dev/null");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.output, "");
}

// --- Interrupted batches, and going on with them ---

constexpr const char* resume_seed = "424242";
const std::string resumable = "--matches 2000 --results ";

// A batch of 2000 matches started in the background with `signal_ignored` ignored (0: none)
// and every other signal as by default, standard error to `errors`.
pid_t start_batch(const std::string& results, const std::string& errors, int signal_ignored) {
    const std::vector<std::string> args = {binary,      "--batch", "--seed",        resume_seed,
                                           "--matches", "2000",    "--jobs",        "2",
                                           "--results", results,   "tournament.cfg"};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            signal(s, s == signal_ignored ? SIG_IGN : SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_WRONLY);
        if (err < 0 || dup2(err, STDERR_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
            chdir(VARKONIX_EXAMPLES) != 0) {
            _exit(99);
        }
        execv(argv[0], argv.data());
        _exit(98);
    }
    return pid;
}

std::size_t lines_in(const std::string& path) {
    const std::string text = file_text(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Waits until the results file holds `lines` lines; false if the batch ends first.
bool wait_for_lines(pid_t pid, const std::string& path, std::size_t lines) {
    for (int tries = 0; tries < 12000; ++tries) {
        if (lines_in(path) >= lines) return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        usleep(5000);
    }
    return false;
}

TEST(BatchRun, AnInterruptedBatchGoesOnToTheResultsOfAnUninterruptedOne) {
    fake::TempDir dir;
    const std::string whole = dir.path() + "/whole.jsonl";
    const fake::CommandResult uninterrupted = run(batch + resumable + whole + " tournament.cfg");
    ASSERT_EQ(uninterrupted.status, 0);
    const std::string results = dir.path() + "/r.jsonl";
    const std::string errors = dir.path() + "/errors.txt";
    struct Case {
        int signal;
        int ignored;  // sent first, and ignored as under nohup
        const char* name;
    };
    for (const Case& c :
         {Case{SIGTERM, 0, "SIGTERM"}, Case{SIGINT, 0, "SIGINT"}, Case{SIGHUP, 0, "SIGHUP"},
          Case{SIGTERM, SIGHUP, "SIGTERM"}, Case{SIGKILL, 0, "SIGKILL"}}) {
        std::remove(results.c_str());
        const pid_t pid = start_batch(results, errors, c.ignored);
        ASSERT_TRUE(wait_for_lines(pid, results, 40)) << c.name;
        if (c.ignored != 0) {
            kill(pid, c.ignored);
            ASSERT_TRUE(wait_for_lines(pid, results, 80)) << c.name << " after " << c.ignored;
        }
        kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::string go_on = binary + " --resume --batch --seed " + resume_seed + " " + resumable +
                            results + " tournament.cfg";
        if (c.signal == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << c.name;
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.name;
            const std::string kept = std::to_string(lines_in(results) - 1);
            const std::string said = file_text(errors);
            EXPECT_EQ(said, "varkonix: stopped by " + std::string(c.name) + " after " + kept +
                                " of 2000 matches, kept in " + results +
                                "\nvarkonix: to go on: " + binary + " --resume --batch --seed " +
                                resume_seed + " --matches 2000 --jobs 2 --results " + results +
                                " tournament.cfg\n");
            EXPECT_EQ(file_text(results).back(), '\n') << "every line whole";
            // The command it gives, as it gives it, the program named as it was started.
            const std::string shown = "to go on: ";
            if (said.find(shown) != std::string::npos) {
                go_on = said.substr(said.find(shown) + shown.size());
                go_on.pop_back();
            }
        }
        const long kept = lines_in(results) - 1;
        const fake::CommandResult resumed = run(go_on + " 2>" + errors);
        EXPECT_EQ(resumed.status, 0) << c.name;
        EXPECT_EQ(resumed.output, uninterrupted.output) << c.name;
        // A line torn by SIGKILL is cut, not kept.
        if (c.signal != SIGKILL) {
            EXPECT_EQ(file_text(errors), "varkonix: --resume: " + std::to_string(kept) +
                                             " matches kept in " + results + ", " +
                                             std::to_string(2000 - kept) + " played\n")
                << c.name;
        }
        EXPECT_TRUE(file_text(results) == file_text(whole)) << c.name;
    }
}

TEST(BatchRun, ResumeCutsATornLineAndLeavesTheFileOfAnotherRunAsItIs) {
    fake::TempDir dir;
    const std::string whole = dir.path() + "/whole.jsonl";
    const std::string three_hundred = "--matches 300 --results ";
    const fake::CommandResult uninterrupted =
        run(batch + three_hundred + whole + " tournament.cfg");
    ASSERT_EQ(uninterrupted.status, 0);
    const std::string all = file_text(whole);
    std::size_t line_100 = 0;
    for (int n = 0; n < 100; ++n)
        line_100 = all.find('\n', line_100) + 1;
    const std::string results = dir.path() + "/r.jsonl";
    const std::string go_on = batch + three_hundred + results + " --resume tournament.cfg";
    struct Case {
        const char* what;
        std::optional<std::string> start;  // none: no file
    };
    for (const Case& c : {Case{"torn line", all.substr(0, line_100 + 700)}, Case{"complete", all},
                          Case{"empty", ""}, Case{"no file", std::nullopt}}) {
        std::remove(results.c_str());
        if (c.start) dir.write("r.jsonl", *c.start);
        const fake::CommandResult resumed = run(go_on);
        EXPECT_EQ(resumed.status, 0) << c.what;
        EXPECT_EQ(resumed.output, uninterrupted.output) << c.what;
        EXPECT_TRUE(file_text(results) == all) << c.what;
    }
    const std::string half = all.substr(0, line_100);
    dir.write("r.jsonl", half);
    const fake::CommandResult other = run(binary + " --batch --seed 1 " + three_hundred + results +
                                          " --resume tournament.cfg 2>&1 >/dev/null");
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.output, "varkonix: " + results +
                                ":1: the results of another run (the seed differs: it holds the "
                                "run of --seed " +
                                resume_seed + "); --resume leaves the file as it is\n");
    EXPECT_TRUE(file_text(results) == half);
}

TEST(BatchRun, ResumeNeedsABatchWithAResultsFile) {
    for (const char* options : {"--resume", "--batch --resume", "--batch --results - --resume"}) {
        const fake::CommandResult r = run(binary + " " + options + " duel.cfg 2>&1 >/dev/null");
        EXPECT_EQ(r.status, 64) << options;
        EXPECT_NE(r.output.find("try varkonix --help"), std::string::npos) << options;
    }
}

}  // namespace
}  // namespace vx

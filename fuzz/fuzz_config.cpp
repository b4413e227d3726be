// Feeds arbitrary bytes to the start-up as a configuration file, in a folder of robot files so
// that robot lines reach the loader and the compiler.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "driver/startup.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

namespace {

namespace fs = std::filesystem;

// libFuzzer's flags that name a path: they keep naming it from the folder it was started in.
constexpr std::string_view prefix_flag = "-artifact_prefix=";
constexpr std::string_view path_flags[] = {prefix_flag, "-exact_artifact_path=", "-dict="};

std::string absolute_from(const fs::path& start, std::string_view path) {
    return (start / fs::path(path)).string();
}

// The argument list with every path made absolute, and findings written where a run from
// `start` writes them (libFuzzer's default is the working directory).
std::vector<std::string> anchored(const fs::path& start, int argc, char** argv) {
    std::vector<std::string> args{argv[0]};
    bool has_prefix = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string anchored_arg(arg);
        if (!arg.starts_with('-')) anchored_arg = absolute_from(start, arg);
        for (std::string_view flag : path_flags) {
            if (arg.starts_with(flag))
                anchored_arg = std::string(flag) + absolute_from(start, arg.substr(flag.size()));
        }
        has_prefix = has_prefix || arg.starts_with(prefix_flag);
        args.push_back(anchored_arg);
    }
    if (!has_prefix) args.push_back(std::string(prefix_flag) + start.string() + "/");
    return args;
}

}  // namespace

// Robot lines are looked up in the working directory, as the program itself does: the fuzzer
// moves to the build's folder of robot files before libFuzzer reads any of its paths.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const fs::path start = fs::current_path();
    static std::vector<std::string> args = anchored(start, *argc, *argv);
    static std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
    fs::current_path(VARKONIX_FUZZ_ROBOTS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vx::fake::TempDir dir;
    std::string path = dir.write("fuzz.cfg", {reinterpret_cast<const char*>(data), size});
    vx::fake::World w;
    w.game.settings.graphics_on = false;
    try {
        vx::start_up(w.game, {path});
    } catch (const vx::RunEnd&) {
    } catch (const vx::FileError&) {
    }
    return 0;
}

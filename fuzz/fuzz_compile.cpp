// Feeds arbitrary bytes to the loader as a robot's source file.
#include <cstdint>
#include <string>

#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "lang/loader.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The working directory stays as it is: libFuzzer writes findings and corpus relative to it,
    // a crash included. So the robot is named by a full path, which a short directory keeps
    // within a name's 20 characters.
    static vx::fake::TempDir dir(vx::fake::TempDir::short_pattern);
    dir.write("F.VX", {reinterpret_cast<const char*>(data), size});
    vx::fake::World w;
    w.game.robot(1).name = dir.path() + "/F";
    try {
        vx::load_robot(w.game, 1);
    } catch (const vx::RunEnd&) {
    } catch (const vx::FileError&) {
    }
    return 0;
}

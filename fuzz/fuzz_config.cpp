// Feeds arbitrary bytes to the start-up as a configuration file.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "driver/startup.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vx::fake::TempDir dir;
    static const bool entered = chdir(dir.path().c_str()) == 0;
    if (!entered) return 0;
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

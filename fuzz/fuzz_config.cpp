// Feeds arbitrary bytes to the start-up as a configuration file.
#include <cstdint>
#include <string>

#include "driver/startup.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The working directory stays as it is (libFuzzer writes findings and corpus relative to it,
    // a crash included), so robot lines are looked up there, as the program itself does.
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

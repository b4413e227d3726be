// Feeds arbitrary bytes to the start-up as a configuration file.
#include <cstdint>
#include <string>

#include "driver/startup.h"
#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vx::fake::TempDir dir;
    // Robot files are looked up in the working directory; it is given back before returning, so
    // that the fuzzer's relative corpus and finding paths keep their meaning.
    vx::fake::InDirectory here(dir.path());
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

// Feeds arbitrary bytes to the loader as a robot's source file.
#include <cstdint>
#include <string>

#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "lang/loader.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vx::fake::TempDir dir;
    // Robot files are looked up in the working directory; it is given back before returning, so
    // that the fuzzer's relative corpus and finding paths keep their meaning.
    vx::fake::InDirectory here(dir.path());
    dir.write("FUZZ.VX", {reinterpret_cast<const char*>(data), size});
    vx::fake::World w;
    w.game.robot(1).name = "FUZZ";
    try {
        vx::load_robot(w.game, 1);
    } catch (const vx::RunEnd&) {
    } catch (const vx::FileError&) {
    }
    return 0;
}

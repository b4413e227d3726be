#pragma once

#include <string>

namespace vx {

// What tells engines apart that may compute a match differently: sine, cosine and the other
// real functions come from the C library, so another library or another build could play other
// matches from the same seed.
struct EngineIdentity {
    // A hash of a short fixed battle played by this engine, as 16 hexadecimal digits: equal for
    // engines that compute alike.
    std::string fingerprint;
    // The program's version, compiler, processor and C library, for the reader.
    std::string build;
};

// Plays the fixed battle (well under a millisecond) and names the build.
EngineIdentity engine_identity();

}  // namespace vx

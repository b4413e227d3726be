#pragma once

#include <string>

namespace vx {

class MatchObserver;

// What tells engines apart that may compute a match differently: sine, cosine and the other
// real functions come from the C library, so another library or another build could play other
// matches from the same seed.
struct EngineIdentity {
    // A hash of short fixed battles played by this engine, as 16 hexadecimal digits: equal for
    // engines that compute alike.
    std::string fingerprint;
    // The program's version, compiler, processor and C library, for the reader.
    std::string build;
};

// Plays the fixed battles and names the build.
EngineIdentity engine_identity();

// The fingerprint alone: a hash of the robots' state after every tick of a few short fixed
// battles, which between them reach every rule of a match. An observer (for a test of what the
// battles reach) watches them all; watched or not, the hash is the same.
std::string battle_fingerprint(MatchObserver* observer);

}  // namespace vx

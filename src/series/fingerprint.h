#pragma once

#include <string>

namespace vx {

class MatchObserver;

// What tells engines apart that may compute a match differently: an older or changed program,
// or a build whose compiler computes otherwise (the engine's trigonometry is its own, so the C
// library and the processor do not).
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

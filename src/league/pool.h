#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game.h"
#include "support/usage_error.h"

namespace vx {

// One robot of a league: its compiled program, the file it came from and the program's hash.
struct PoolRobot {
    Robot robot;
    std::string file;
    std::string hash;
};

// Input that makes no league: a usage error (status 64) with what is wrong.
class PoolError : public UsageError {
  public:
    using UsageError::UsageError;
};

// The robots of `battle` (its configuration's), then those of every path: a robot file, or a
// folder whose robot files (".VX" in any case) are taken in the order of their names. A program
// met again (the same compiled code under any name) is kept once and said so on `notes`; a name
// met again for another program gets "~2", "~3" ... so that every robot of a report has a name
// of its own. A folder's entry named as a robot file that is none (a FIFO, a device, a link to
// nothing) is left out and said so on `notes`. A path that is neither, or a folder without robot
// files, throws PoolError; a robot that does not compile ends the run with the game's message, as
// at start-up.
std::vector<PoolRobot> load_pool(const Game& battle, const std::vector<std::string>& paths,
                                 std::ostream& notes);

// The robot in file `file`, compiled with nothing shown, its compile errors explained on
// `diagnostics` as in an ordinary run.
PoolRobot compile_robot_file(const std::string& file, std::ostream* diagnostics);

}  // namespace vx

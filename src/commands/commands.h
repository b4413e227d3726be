#pragma once

#include <istream>

#include "commands/command_line.h"

namespace vx {

// Each command run on the program's standard streams; each returns the exit status.
int run_command(const PlayCommand& command);
int run_command(const BatchOptions& command);
int run_command(const LeagueOptions& command);
int run_command(const CompareOptions& command);
int run_command(const MergeCommand& command);
int run_command(const CheckCommand& command);
int run_command(const LspCommand& command);
int run_command(const PlaygroundCommand& command);
int run_command(const WatchCommand& command);
int run_command(const HillCommand& command);

// The merge of any series' shards, "-" being `standard_input`, written to `output`.
int run_merge(const MergeCommand& command, std::istream& standard_input,
              const SeriesOutput& output);

}  // namespace vx

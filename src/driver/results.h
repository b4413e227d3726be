#pragma once

#include <string>

namespace vx {

struct Game;

// The winner of the match as it stands ("The winner is NAME #r (armor%).") or "Nobody wins!";
// empty while two or more robots are alive (a match stopped by a key).
std::string match_result_line(const Game& game);

// After each match: moves below the status rows, credits the winner when several matches are
// played, and names the match's winner (or nobody).
void report_match_end(Game& game);

// After the last match: back to text mode, the last match's outcome, the wins table and the
// overall winner when several matches were played, and the closing banner.
void report_final(Game& game);

// After the window was closed outside a match: back to text mode and the closing banner.
void report_window_closed(Game& game);

}  // namespace vx

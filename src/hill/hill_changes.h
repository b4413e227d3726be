#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace vx {

class HillStore;

// Who asks for a change: the hill's keeper at its command line may change anything; an author
// only their own robots.
struct Requester {
    std::optional<std::int64_t> author;  // none: the keeper
    bool keeper = false;
};

// A change an author may not make (another author's robot): nothing was changed.
class ForbiddenChange : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a change did.
struct ChangeDone {
    int robot = 0;  // the new version's id (adds), the robot removed's (removes)
    bool replaced = false;
    std::uint64_t new_matches = 0;
};

// Adds robot `name` with `source` (by `by.author`, when given) in one transaction: a name
// already on the hill is a new version that replaces the old one. Refuses (SubmissionError) a
// source that does not compile, and a program equal to one on the hill, naming it; refuses
// (ForbiddenChange) another author's name.
ChangeDone add_to_hill(HillStore& store, const std::string& name, const std::string& source,
                       const Requester& by);

// Removes robot `name` in one transaction; throws HillError when there is none, ForbiddenChange
// when it is another author's.
ChangeDone remove_from_hill(HillStore& store, const std::string& name, const Requester& by);

}  // namespace vx

#include "hill/hill_changes.h"

#include <algorithm>

#include "game/random.h"
#include "hill/hill_design.h"
#include "hill/hill_store.h"
#include "hill/submission.h"
#include "support/text.h"

namespace vx {

namespace {

std::optional<HillRobot> current_named(HillStore& store, const std::string& name) {
    for (HillRobot& r : store.robots()) {
        if (upper_case(r.name) == upper_case(name)) return std::move(r);
    }
    return std::nullopt;
}

void check_may_change(HillStore& store, const HillRobot& robot, const Requester& by) {
    if (by.keeper) return;
    if (!by.author || store.author_of_robot(robot.id) != by.author)
        throw ForbiddenChange(robot.name + " is another author's robot");
}

// The random stream of the change the hill counts next.
SeededRandom change_stream(HillStore& store) {
    SeededRandom random(store.settings().seed);
    random.begin_stream(hill_change_stream(store.next_change()));
    return random;
}

}  // namespace

ChangeDone add_to_hill(HillStore& store, const std::string& name, const std::string& source,
                       const Requester& by) {
    const CompiledRobot compiled = compile_submission(name, source);
    Transaction change(store.database());
    const std::optional<HillRobot> old = current_named(store, name);
    if (old) check_may_change(store, *old, by);
    for (const HillRobot& r : store.robots()) {
        if (r.hash == compiled.hash)
            throw SubmissionError(name + " is the same program as " + r.name +
                                  ", on the hill already");
    }
    const std::string now = utc_now();
    HillPool pool = store.pool();
    SeededRandom random = change_stream(store);
    // The old version leaves first: one current robot of each name.
    if (old) store.retire_robot(old->id, now);
    const int id =
        store.insert_robot({0, old ? old->name : name, "", source, compiled.hash, now, ""},
                           old ? store.author_of_robot(old->id) : by.author);
    std::vector<HillMatch> matches;
    if (old) {
        matches = replace_robot(pool, store.settings().shape, old->id, id);
    } else {
        matches = add_robot(pool, store.settings().shape, id, random);
    }
    store.insert_matches(matches);
    store.save_pool(pool);
    change.commit();
    return {id, old.has_value(), matches.size()};
}

ChangeDone remove_from_hill(HillStore& store, const std::string& name, const Requester& by) {
    Transaction change(store.database());
    const std::optional<HillRobot> old = current_named(store, name);
    if (!old) throw HillError("no robot " + name + " on the hill");
    check_may_change(store, *old, by);
    HillPool pool = store.pool();
    SeededRandom random = change_stream(store);
    store.retire_robot(old->id, utc_now());
    const std::vector<HillMatch> matches =
        remove_robot(pool, store.settings().shape, old->id, random);
    store.insert_matches(matches);
    store.save_pool(pool);
    change.commit();
    return {old->id, false, matches.size()};
}

}  // namespace vx

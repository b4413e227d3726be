/*
 * Fans each observer call out to several observers in list order, so that the one observer pointer
 * of a Game can serve them all. Calls about a statement reach just the members that follow its
 * robot; the other events reach every member.
 */
#include "game/observer_list.h"

namespace vx {

// One interested member is enough for true, so the statement calls below must ask each member
// again. If one follows robot 2 alone and another robots 1 and 2, robot 1 gives true here, yet its
// statements reach just the second. An empty list gives false.
bool ObserverList::follows(int r) const {
    for (const MatchObserver* o : observers_)
        if (o->follows(r)) return true;
    return false;
}

void ObserverList::statement_begins(const Game& game, int r, int line) {
    for (MatchObserver* o : observers_)
        if (o->follows(r)) o->statement_begins(game, r, line);
}

void ObserverList::condition_tested(const Game& game, int r, int line, int w, bool held) {
    for (MatchObserver* o : observers_)
        if (o->follows(r)) o->condition_tested(game, r, line, w, held);
}

void ObserverList::action_done(const Game& game, int r, int line, int w) {
    for (MatchObserver* o : observers_)
        if (o->follows(r)) o->action_done(game, r, line, w);
}

void ObserverList::statement_ends(const Game& game, int r, int line) {
    for (MatchObserver* o : observers_)
        if (o->follows(r)) o->statement_ends(game, r, line);
}

// Not filtered by follows: a member hears of damage to robots whose statements it does not follow.
void ObserverList::robot_damaged(const Game& game, int k, int armor_before, DamageSource source) {
    for (MatchObserver* o : observers_)
        o->robot_damaged(game, k, armor_before, source);
}

void ObserverList::tick_ends(const Game& game) {
    for (MatchObserver* o : observers_)
        o->tick_ends(game);
}

// Members that keep the base class's empty body for this call, or for the two below, ignore it.
void ObserverList::match_begins(const Game& game) {
    for (MatchObserver* o : observers_)
        o->match_begins(game);
}

void ObserverList::missile_burst(const Game& game, int owner, int slot, double x, double y) {
    for (MatchObserver* o : observers_)
        o->missile_burst(game, owner, slot, x, y);
}

void ObserverList::laser_fired(const Game& game, int r, double x, double y) {
    for (MatchObserver* o : observers_)
        o->laser_fired(game, r, x, y);
}

}  // namespace vx

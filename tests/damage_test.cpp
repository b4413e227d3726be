/*
 * Checks how blows, missile bursts, laser blasts and the explosions of destroyed robots take
 * armor, fill the statistics and draw. Tests place robots at chosen distances, call damage_robot,
 * missile_burst or blast_at, and compare the armor left with tables of distance bands. A robot
 * whose armor reaches 0 explodes within the same call and may destroy others, so robots meant to
 * stay out of it are placed beyond the reach of 45. The drawing tests use a world that logs
 * graphics, sound and delay calls in order.
 */
#include "physics/damage.h"

#include <gtest/gtest.h>

#include "fakes/fakes.h"
#include "fakes/recording_graphics.h"
#include "fakes/robots.h"

namespace vx {
namespace {

struct Damage : ::testing::Test {
    fake::World w;
    Game& g = w.game;
    // These tests look at numbers only; the drawing tests below build their own recording world.
    void SetUp() override { g.settings.graphics_on = false; }
};

TEST_F(Damage, ArmorStopsAtZeroAndDeadRobotsStayDead) {
    Robot& robot = fake::put_robot(g, 1, 500, 500);
    Robot& near = fake::put_robot(g, 2, 510, 500);
    // Less than the blow of 5, so the armor has to stop at 0 and not go negative. The robot then
    // explodes, and its neighbour 10 away loses 8.
    robot.armor = 3;
    damage_robot(g, 1, 5, {DamageCause::destruct});
    EXPECT_EQ(robot.armor, 0);
    EXPECT_EQ(near.armor, 92);  // chain damage at 10
    damage_robot(g, 1, 5, {DamageCause::destruct});
    EXPECT_EQ(robot.armor, 0);
    EXPECT_EQ(near.armor, 92);  // no second explosion
    // A blow of 0 on a live robot takes nothing.
    damage_robot(g, 2, 0, {DamageCause::destruct});
    EXPECT_EQ(near.armor, 92);
}

TEST_F(Damage, DestructionBands) {
    struct Case {
        double distance;
        int damage;
    };
    // The lower edge of a band belongs to it: 5.99 still costs 25, while 6 costs 8. The outer loop
    // shows that the overburn of the exploding robot does not change what others lose.
    const Case cases[] = {{0, 25}, {5.99, 25}, {6, 8},  {13.99, 8}, {14, 6}, {21.5, 6},
                          {22, 4}, {29.9, 4},  {30, 1}, {44.99, 1}, {45, 0}};
    for (bool overburn : {false, true}) {
        for (const Case& c : cases) {
            // Placing both robots anew restores their armor to 100, so the cases do not add up.
            fake::put_robot(g, 1, 500, 500).overburn = overburn;
            Robot& victim = fake::put_robot(g, 2, 500, 500 + c.distance);
            damage_robot(g, 1, 100, {DamageCause::destruct});
            EXPECT_EQ(victim.armor, 100 - c.damage) << c.distance << " overburn " << overburn;
        }
    }
}

TEST_F(Damage, MissileBurstBandsAndTheOwnersHalf) {
    struct Case {
        double distance;
        int other, owner;
    };
    // The owner loses half, rounded down: 25 gives 12, 3 gives 1 and 1 gives 0. Both robots stand
    // equally far from the burst on opposite sides, so only ownership can make the difference.
    const Case cases[] = {{0, 25, 12}, {1, 12, 6},   {4.99, 12, 6}, {5, 6, 3},     {11.9, 6, 3},
                          {12, 3, 1},  {18.9, 3, 1}, {19, 1, 0},    {23.99, 1, 0}, {24, 0, 0}};
    for (const Case& c : cases) {
        Robot& owner = fake::put_robot(g, 1, 500 - c.distance, 500);
        Robot& other = fake::put_robot(g, 2, 500 + c.distance, 500);
        missile_burst(g, 1, 500, 500);
        EXPECT_EQ(other.armor, 100 - c.other) << c.distance;
        EXPECT_EQ(owner.armor, 100 - c.owner) << c.distance;
    }
}

TEST_F(Damage, LaserBlastBandsOverburnAndTheFirer) {
    struct Case {
        double distance;
        int plain, overburn;
    };
    // Overburn here is that of the robot hit, and its loss is not a fixed multiple: at distance 3
    // it is 25 instead of 12, at 9 it is 3 instead of 2, and at 0 both lose 25. The robot that
    // fired stands at the same distance and loses nothing.
    const Case cases[] = {{0, 25, 25},  {3, 12, 25}, {5, 8, 12},   {8.9, 8, 12}, {9, 2, 3},
                          {19.9, 2, 3}, {20, 1, 1},  {23.9, 1, 1}, {24, 0, 0}};
    for (const Case& c : cases) {
        Robot& firer = fake::put_robot(g, 1, 500, 500 + c.distance);
        Robot& plain = fake::put_robot(g, 2, 500 + c.distance, 500);
        Robot& burning = fake::put_robot(g, 3, 500 - c.distance, 500);
        burning.overburn = true;
        blast_at(g, 500, 500, 1);
        EXPECT_EQ(plain.armor, 100 - c.plain) << c.distance;
        EXPECT_EQ(burning.armor, 100 - c.overburn) << c.distance;
        EXPECT_EQ(firer.armor, 100) << c.distance;
    }
}

TEST_F(Damage, SplashReachesRobotsNumberedBelowTheOwnerAndTheFirer) {
    // Robot 3 owns the missile and fires the laser; robots 1, 2 and 4 stand 3 from the centre.
    struct Case {
        const char* name;
        void (*explode)(Game&);
        int damage;
    };
    // Both weapons cost a robot without overburn 12 at distance 3, so one expected value serves
    // for the three robots. Robot 3 stands far off and can neither be hit nor explode.
    const Case cases[] = {
        {"missile burst", [](Game& g) { missile_burst(g, 3, 500, 500); }, 12},
        {"laser blast", [](Game& g) { blast_at(g, 500, 500, 3); }, 12},
    };
    for (const Case& c : cases) {
        fake::put_robot(g, 1, 497, 500);
        fake::put_robot(g, 2, 500, 497);
        fake::put_robot(g, 3, 800, 800);
        fake::put_robot(g, 4, 503, 500);
        c.explode(g);
        for (int k : {1, 2, 4})
            EXPECT_EQ(g.robot(k).armor, 100 - c.damage) << c.name << ", robot " << k;
    }
}

TEST_F(Damage, ChainReactionUnfoldsInsideTheFirstExplosion) {
    // 2 destroys 1 (5 away), whose explosion reaches 3 (30 from 1, 35 from 2: 1 point from
    // each), and 2 is spared by 1's explosion.
    Robot& first = fake::put_robot(g, 1, 505, 500);
    // Below the 25 points lost at distance 5, so the first explosion is sure to destroy this
    // robot.
    first.armor = 20;
    Robot& second = fake::put_robot(g, 2, 500, 500);
    Robot& third = fake::put_robot(g, 3, 535, 500);
    // Exactly the sum of the two single points. If either explosion failed to reach robot 3, it
    // would keep 1.
    third.armor = 2;
    damage_robot(g, 2, 100, {DamageCause::destruct});
    EXPECT_EQ(second.armor, 0);
    EXPECT_EQ(first.armor, 0);
    EXPECT_EQ(third.armor, 0);
}

TEST_F(Damage, BarsOfADestroyedRobotAreReset) {
    struct Case {
        bool bars_on;
        int drawn_armor, drawn_after;
    };
    // The drawn value falls to 0 only with bars switched on; with them off it keeps its 40.
    for (const Case& c : {Case{true, 40, 0}, Case{false, 40, 40}, Case{true, 0, 0}}) {
        Robot& robot = fake::put_robot(g, 1, 500, 500);
        g.settings.bars_on = c.bars_on;
        robot.drawn_armor = static_cast<std::int16_t>(c.drawn_armor);
        damage_robot(g, 1, 100, {DamageCause::destruct});
        EXPECT_EQ(robot.drawn_armor, c.drawn_after);
    }
}

// --- Statistics of blows ---

TEST_F(Damage, BlowsCountTheArmorLostAndCreditAnotherRobotsWeapons) {
    struct Case {
        DamageCause cause;
        int attacker;
        bool credited;
    };
    // Attacker 0 stands for no robot, and attacker 1 is the victim itself. Neither earns credit,
    // so a robot's own missile counts as damage taken but not as damage dealt.
    const Case cases[] = {{DamageCause::missile, 2, true},   {DamageCause::laser, 2, true},
                          {DamageCause::collision, 2, true}, {DamageCause::explosion, 2, true},
                          {DamageCause::missile, 1, false},  {DamageCause::wall, 0, false},
                          {DamageCause::heat, 0, false},     {DamageCause::destruct, 0, false}};
    for (const Case& c : cases) {
        for (int armor : {50, 10}) {
            Robot& victim = fake::put_robot(g, 1, 500, 500);
            // About 566 away from the victim, so the explosion of a destroyed victim cannot reach
            // the attacker.
            Robot& attacker = fake::put_robot(g, 2, 900, 900);
            victim.armor = static_cast<std::int16_t>(armor);
            // The result is the armor really lost, not the strength of the blow: 25 against armor
            // 10 returns 10, and the statistics record that same 10.
            const int lost = damage_robot(g, 1, 25, {c.cause, c.attacker});
            const std::uint32_t expected = armor == 50 ? 25 : 10;
            EXPECT_EQ(lost, static_cast<int>(expected));
            EXPECT_EQ(victim.stats.taken(c.cause), expected);
            EXPECT_EQ(attacker.stats.dealt(c.cause), c.credited ? expected : 0u);
            EXPECT_EQ(attacker.stats.kills, c.credited && armor == 10 ? 1u : 0u)
                << cause_index(c.cause) << " armor " << armor;
            // Covers the case where the victim is its own attacker: destroying itself adds no
            // kill.
            EXPECT_EQ(victim.stats.kills + victim.stats.dealt(c.cause), 0u);
        }
    }
}

TEST_F(Damage, AKillByExplosionGoesToTheRobotThatExploded) {
    // 3's missile destroys 1, whose explosion destroys 2.
    Robot& first = fake::put_robot(g, 1, 500, 500);
    first.armor = 20;
    Robot& second = fake::put_robot(g, 2, 505, 500);
    // Robot 1 is hit first and explodes at once, which costs robot 2, 5 away, its last 5 points.
    // When the burst gets to robot 2 it is already dead, so the 6 points due at that distance are
    // not counted as missile damage.
    second.armor = 5;
    Robot& owner = fake::put_robot(g, 3, 700, 700);
    missile_burst(g, 3, 500, 500);
    EXPECT_EQ(owner.stats.kills, 1u);
    EXPECT_EQ(owner.stats.dealt(DamageCause::missile), 20u);
    EXPECT_EQ(owner.stats.missiles_hit, 1u);
    EXPECT_EQ(first.stats.kills, 1u);
    EXPECT_EQ(first.stats.dealt(DamageCause::explosion), 5u);
    EXPECT_EQ(second.stats.taken(DamageCause::explosion), 5u);
    EXPECT_EQ(second.stats.taken(DamageCause::missile), 0u);
}

TEST_F(Damage, AHitTakesArmorOffAnotherLiveRobot) {
    struct Case {
        const char* what;
        bool laser;
        double x;          // of the burst or blast; robot 1 fires from 100, 100
        int target_armor;  // of robot 2 at 500, 500
        std::uint32_t hits;
    };
    // Hits count only when another live robot loses armor. The laser at 510 is 10 from robot 2 and
    // still costs it 2 points, so a near miss counts; a burst on the owner itself or on a robot
    // with armor 0 does not.
    const Case cases[] = {{"missile_on_target", false, 500, 100, 1},
                          {"missile_on_its_owner", false, 100, 100, 0},
                          {"missile_on_a_wreck", false, 500, 0, 0},
                          {"laser_on_target", true, 510, 100, 1},
                          {"laser_into_nothing", true, 300, 100, 0}};
    for (const Case& c : cases) {
        Robot& firer = fake::put_robot(g, 1, 100, 100);
        fake::put_robot(g, 2, 500, 500).armor = static_cast<std::int16_t>(c.target_armor);
        // Puts the burst meant for the owner exactly on it at 100, 100; the other cases lie on
        // robot 2's row.
        const double y = c.x == 100 ? 100 : 500;
        if (c.laser) {
            blast_at(g, c.x, y, 1);
        } else {
            missile_burst(g, 1, c.x, y);
        }
        EXPECT_EQ(c.laser ? firer.stats.laser_hits : firer.stats.missiles_hit, c.hits) << c.what;
    }
}

// --- Drawing, tones and waits ---

const fake::EventLog missile_rings{"circle 240 240 4", "circle 240 240 7", "circle 240 240 11",
                                   "circle 240 240 15"};

// Builds the expected log of one burst: rings in the given color, a click, a wait, then the same
// rings again in color 0. Without sound only the two sound entries drop out; the wait stays.
fake::EventLog burst_events(int color, const fake::EventLog& rings, bool sound) {
    fake::EventLog log{"color " + std::to_string(color)};
    log.insert(log.end(), rings.begin(), rings.end());
    if (sound) log.push_back("sound 40");
    log.push_back("delay 4");
    log.push_back("color 0");
    if (sound) log.push_back("nosound");
    log.insert(log.end(), rings.begin(), rings.end());
    return log;
}

TEST(DamageDrawing, MissileBurstRingsClickAndWait) {
    for (bool sound : {true, false}) {
        fake::RecordingWorld w;
        w.game.settings.sound_on = sound;
        // Far outside the burst, so no armor is lost and no explosion adds events to the log.
        fake::put_robot(w.game, 1, 100, 100);
        missile_burst(w.game, 1, 500, 500);
        EXPECT_EQ(w.log, burst_events(12, missile_rings, sound)) << sound;
    }
}

TEST(DamageDrawing, DestructionClearsTheBarsThenRingsThenChain) {
    fake::RecordingWorld w;
    w.game.settings.bars_on = true;
    Robot& robot = fake::put_robot(w.game, 1, 500, 500);
    robot.drawn_armor = 100;
    robot.overburn = true;
    // 300 away and thus out of reach, so the log ends with the first robot's own rings.
    fake::put_robot(w.game, 2, 500, 800);
    damage_robot(w.game, 1, 100, {DamageCause::destruct});
    // The bars are cleared in the full-screen viewport, and the arena's viewport must be set again
    // before the rings, whose coordinates count from its corner.
    fake::EventLog expected{"viewport 0 0 639 479", "color 0", "line 627 0 627 100",
                            "line 629 0 629 100", "viewport 1 1 479 478"};
    fake::EventLog rings;
    // With overburn there are nine rings in color 15; without it, seven in color 14, as the next
    // test checks.
    for (int radius : {3, 6, 10, 13, 16, 19, 22, 26, 29}) {
        rings.push_back("circle 240 240 " + std::to_string(radius));
    }
    const fake::EventLog burst = burst_events(15, rings, true);
    expected.insert(expected.end(), burst.begin(), burst.end());
    EXPECT_EQ(w.log, expected);
}

TEST(DamageDrawing, SevenYellowRingsWithoutOverburnAndNothingForTheDead) {
    fake::RecordingWorld w;
    fake::put_robot(w.game, 1, 500, 500);
    damage_robot(w.game, 1, 100, {DamageCause::destruct});
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.front(), "color 14");
    // Entry 0 is the color and entries 1 to 7 are the rings, so this is the last ring and the
    // click follows directly.
    EXPECT_EQ(w.log[7], "circle 240 240 22");
    EXPECT_EQ(w.log[8], "sound 40");
    // Emptied so that what is left afterwards comes from the blow on the dead robot alone.
    w.log.clear();
    damage_robot(w.game, 1, 5, {DamageCause::destruct});
    EXPECT_TRUE(w.log.empty());
}

TEST(DamageDrawing, GraphicsOffMeansNoRingsNoSoundNoWait) {
    fake::RecordingWorld w;
    w.game.settings.graphics_on = false;
    w.game.settings.bars_on = true;
    Robot& robot = fake::put_robot(w.game, 1, 500, 500);
    robot.drawn_armor = 50;
    Robot& near = fake::put_robot(w.game, 2, 500, 503);
    damage_robot(w.game, 1, 100, {DamageCause::destruct});
    missile_burst(w.game, 1, 500, 500);
    blast_at(w.game, 500, 500, 1);
    EXPECT_TRUE(w.log.empty());
    // The bar value is reset although nothing is drawn, since that depends on bars_on and not on
    // graphics_on.
    EXPECT_EQ(robot.drawn_armor, 0);
    // Robot 2 stands 3 from all three centres: the explosion costs 25, the missile 12 and the
    // laser 12, leaving 51.
    EXPECT_EQ(near.armor, 100 - 25 - 12 - 12);
}

}  // namespace
}  // namespace vx

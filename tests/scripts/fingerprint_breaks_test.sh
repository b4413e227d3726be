#!/usr/bin/env bash
# Deliberate breaks of the rules of a match, one per rule: each builds a program whose engine
# computes otherwise (one source file changed, compiled as the build compiles it and linked in
# front of the build's library), and the shard it plays must be refused when merged with a shard
# of the real program. An unchanged file linked the same way is the control: its shard merges.
# Usage: fingerprint_breaks_test.sh BUILD_DIR SOURCE_DIR (KEEP_WORK=1 keeps the programs and
# files it made, in a folder under /tmp)
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
flags=$build/CMakeFiles/varkonix_core.dir/flags.make
link=$build/CMakeFiles/varkonix.dir/link.txt
if [ ! -f "$flags" ] || [ ! -f "$link" ] || [ ! -x "$build/varkonix" ]; then
  echo "SKIP: no Makefile build of the program in $build"
  exit 77
fi
compiler=$(sed -n 's/^# compile CXX with //p' "$flags")
compile_flags="$(sed -n 's/^CXX_INCLUDES = //p' "$flags") $(sed -n 's/^CXX_FLAGS = //p' "$flags")"
link_command=$(cat "$link")

work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
batch=(--batch --seed 5 --matches 2)
cd "$source/examples"
"$build/varkonix" "${batch[@]}" --shard 1/2 --results "$work/real.jsonl" duel.cfg >/dev/null

# rule, file under src/, text as it is (exactly once in the file), text broken (nothing: the
# text taken out). The first row changes nothing: the control.
breaks=$(cat <<'EOF'
unchanged engine (control)	physics/damage.cpp	constexpr int full_damage = 25;	constexpr int full_damage = 25;
reach of a destruction's explosion	physics/damage.cpp	{7, 7, 14, 45.0,	{7, 7, 14, 46.0,
damage band of a destruction	physics/damage.cpp	{29, 6}, {44, 13}	{29, 7}, {44, 13}
chain of explosions	physics/damage.cpp	    chain_damage(game, k);	    if (source.cause != DamageCause::explosion) chain_damage(game, k);
DESTRUCT's damage	exec/actions.cpp	damage_robot(a.game, a.r, 100, {DamageCause::destruct});	damage_robot(a.game, a.r, 99, {DamageCause::destruct});
reach of a missile's burst	physics/damage.cpp	4, 8, 12, 24.0,	4, 8, 12, 25.0,
damage band of a missile's burst	physics/damage.cpp	{11, 4}, {18, 7}, {23, 25}	{11, 4}, {17, 7}, {23, 25}
a missile's burst on its owner	physics/damage.cpp	if (k == owner) divisor *= 2;	if (k == owner) divisor *= 3;
a missile meeting a robot	physics/missiles.cpp	constexpr double hit_distance = 13.0;	constexpr double hit_distance = 12.0;
a missile's flight	physics/missiles.cpp	constexpr double flight_step = 13.0;	constexpr double flight_step = 14.0;
a missile's range	physics/missiles.cpp	return m.travelled > m.range;	return m.travelled > m.range + 13.0;
a missile on the wall	physics/missiles.cpp	if (m.x < arena_low) m.x = arena_low;	
a missile's launch	exec/actions.cpp	m->x = m->dx / 2.0 + robot.x;	m->x = m->dx / 3.0 + robot.x;
reload after FIRE	exec/actions.cpp	constexpr Launch fire_launch{1, 3};	constexpr Launch fire_launch{1, 4};
SFIRE's shortest range	exec/actions.cpp	constexpr double sfire_shortest = 20.0;	constexpr double sfire_shortest = 21.0;
heat of a launch	exec/actions.cpp	constexpr int launch_heat = 20;	constexpr int launch_heat = 21;
damage band of the laser's blast	physics/damage.cpp	{8, 3}, {19, 9}, {23, 20}	{8, 3}, {19, 8}, {23, 20}
the laser against overburn	physics/damage.cpp	if (robot.overburn && divisor > 1) --divisor;	if (robot.overburn && divisor > 2) --divisor;
width of the laser's beam	exec/actions.cpp	constexpr double beam_width = 10.0;	constexpr double beam_width = 9.0;
heat of the laser	exec/actions.cpp	constexpr int laser_heat = 35;	constexpr int laser_heat = 36;
heat of the laser in overburn	exec/actions.cpp	constexpr int overburn_laser_heat = 9;	constexpr int overburn_laser_heat = 10;
distance of a collision	physics/motion.cpp	constexpr double collision_distance = 10.0;	constexpr double collision_distance = 11.0;
damage of a collision	physics/motion.cpp	damage_robot(game, j, 1, {DamageCause::collision, i});	damage_robot(game, j, 2, {DamageCause::collision, i});
damage of a wall	physics/motion.cpp	damage_robot(game, i, 1, {DamageCause::wall});	damage_robot(game, i, 2, {DamageCause::wall});
cooling	physics/motion.cpp	constexpr int cooling = 8;	constexpr int cooling = 7;
heat of overburn	physics/motion.cpp	constexpr int overburn_heat = 3;	constexpr int overburn_heat = 4;
heat damage	physics/motion.cpp	constexpr int heat_damage_threshold = 300;	constexpr int heat_damage_threshold = 310;
meltdown	physics/motion.cpp	constexpr int meltdown_threshold = 500;	constexpr int meltdown_threshold = 510;
speed held down by heat	physics/motion.cpp	{150, 85}, {100, 95}	{150, 85}, {100, 96}
turning	physics/motion.cpp	constexpr int turn_rate = 15;	constexpr int turn_rate = 14;
turning in overburn	physics/motion.cpp	constexpr int overburn_turn_rate = 22;	constexpr int overburn_turn_rate = 21;
acceleration	physics/motion.cpp	constexpr int speed_change = 5;	constexpr int speed_change = 6;
distance per unit of speed	physics/motion.cpp	constexpr double distance_per_speed = 0.07;	constexpr double distance_per_speed = 0.0701;
heat that holds a program	exec/execute.cpp	constexpr int heat_limit = 400;	constexpr int heat_limit = 410;
lines a tick	exec/execute.cpp	round < game.settings.lines_per_tick;	round <= game.settings.lines_per_tick;
the arc of a scan	exec/scan.cpp	return difference <= arc || difference >= two_pi - arc;	return difference <= 0.8 * arc || difference >= two_pi - 0.8 * arc;
ENEMY's reach	exec/scan.cpp	if (d <= scanner.missile_range) ++count;	if (d < scanner.missile_range - 1.0) ++count;
HIT	exec/conditions.cpp	    robot.hit_armor = robot.armor;	
NUMROBOTS	exec/conditions.cpp	game.alive_count = game.live_robots();	game.alive_count = game.live_robots() - 1;
RANDSPIN	exec/actions.cpp	a.robot.target_heading = static_cast<std::int16_t>(a.game.random_below(360));	a.robot.target_heading = static_cast<std::int16_t>(a.game.random_below(359));
the places of a match start	lang/reset.cpp	robot.x = game.random_below(900) + 50;	robot.x = game.random_below(900) + 51;
the tick limit	series/play.cpp	} while (game.alive_count > 1 && !game.at_tick_limit());	} while (game.alive_count > 1 && game.tick <= game.max_ticks);
MOVE does what it says	exec/actions.cpp	{op::move, move},	{op::move, head},
TURN does what it says	exec/actions.cpp	{op::turn, turn},	{op::turn, head},
HEAD does what it says	exec/actions.cpp	{op::head, head},	{op::head, turn},
DESTRUCT does what it says	exec/actions.cpp	{op::destruct, destruct},	{op::destruct, burn_on},
FIRE does what it says	exec/actions.cpp	{op::fire, fire},	{op::fire, scan_fire},
BURN-ON does what it says	exec/actions.cpp	{op::burn_on, burn_on},	{op::burn_on, burn_off},
BURN-OFF does what it says	exec/actions.cpp	{op::burn_off, burn_off},	{op::burn_off, burn_on},
SHIFT does what it says	exec/actions.cpp	{op::shift, shift},	{op::shift, set_shift},
RANGE does what it says	exec/actions.cpp	{op::range, range},	{op::range, angle},
ANGLE does what it says	exec/actions.cpp	{op::angle, angle},	{op::angle, range},
GOTO does what it says	exec/actions.cpp	{op::goto_, go_to},	{op::goto_, go_sub},
DELAY does what it says	exec/actions.cpp	{op::delay, delay},	{op::delay, move},
SHOOT does what it says	exec/actions.cpp	{op::shoot, shoot},	{op::shoot, fire},
SFIRE does what it says	exec/actions.cpp	{op::sfire, scan_fire},	{op::sfire, fire},
SETSHIFT does what it says	exec/actions.cpp	{op::setshift, set_shift},	{op::setshift, shift},
RANDSPIN does what it says	exec/actions.cpp	{op::randspin, random_spin},	{op::randspin, stop_turn},
LFIRE does what it says	exec/actions.cpp	{op::lfire, laser},	{op::lfire, fire},
GOSUB does what it says	exec/actions.cpp	{op::gosub, go_sub},	{op::gosub, go_to},
RETURN does what it says	exec/actions.cpp	{op::return_, return_from_sub},	{op::return_, stop_turn},
KEEPSHIFT-ON does what it says	exec/actions.cpp	{op::keepshift_on, keep_shift_on},	{op::keepshift_on, keep_shift_off},
KEEPSHIFT-OFF does what it says	exec/actions.cpp	{op::keepshift_off, keep_shift_off},	{op::keepshift_off, keep_shift_on},
RESET does what it says	exec/actions.cpp	{op::reset, reset},	{op::reset, stop_turn},
STOPTURN does what it says	exec/actions.cpp	{op::stopturn, stop_turn},	{op::stopturn, stop_acceleration},
STOPACC does what it says	exec/actions.cpp	{op::stopacc, stop_acceleration},	{op::stopacc, stop_turn},
ADD does what it says	exec/actions.cpp	{op::add, add},	{op::add, subtract},
SUBTRACT does what it says	exec/actions.cpp	{op::subtract, subtract},	{op::subtract, add},
an assignment	exec/actions.cpp	if (!system_variable(letter)) a.robot.variable(letter) = v;	if (!system_variable(letter)) a.robot.variable(letter) = low_word(v + 1);
ARMOR> tests what it says	exec/conditions.cpp	{op::armor_above, {2, own_state<&Robot::armor, Greater>}},	{op::armor_above, {2, own_state<&Robot::armor, Less>}},
ARMOR< tests what it says	exec/conditions.cpp	{op::armor_below, {2, own_state<&Robot::armor, Less>}},	{op::armor_below, {2, own_state<&Robot::armor, Greater>}},
RANDOM tests what it says	exec/conditions.cpp	{op::random, {1, random_bit}},	{op::random, {1, overburn_off}},
X< tests what it says	exec/conditions.cpp	{op::x_below, {2, own_state<&Robot::x, Less>}},	{op::x_below, {2, own_state<&Robot::x, Greater>}},
Y< tests what it says	exec/conditions.cpp	{op::y_below, {2, own_state<&Robot::y, Less>}},	{op::y_below, {2, own_state<&Robot::y, Greater>}},
X> tests what it says	exec/conditions.cpp	{op::x_above, {2, own_state<&Robot::x, Greater>}},	{op::x_above, {2, own_state<&Robot::x, Less>}},
Y> tests what it says	exec/conditions.cpp	{op::y_above, {2, own_state<&Robot::y, Greater>}},	{op::y_above, {2, own_state<&Robot::y, Less>}},
SPEED< tests what it says	exec/conditions.cpp	{op::speed_below, {2, own_state<&Robot::speed, Less>}},	{op::speed_below, {2, own_state<&Robot::speed, Greater>}},
SPEED> tests what it says	exec/conditions.cpp	{op::speed_above, {2, own_state<&Robot::speed, Greater>}},	{op::speed_above, {2, own_state<&Robot::speed, Less>}},
OVERBURN-ON tests what it says	exec/conditions.cpp	{op::overburn_on, {1, overburn_on}},	{op::overburn_on, {1, overburn_off}},
OVERBURN-OFF tests what it says	exec/conditions.cpp	{op::overburn_off, {1, overburn_off}},	{op::overburn_off, {1, overburn_on}},
HEAT< tests what it says	exec/conditions.cpp	{op::heat_below, {2, own_state<&Robot::heat, Less>}},	{op::heat_below, {2, own_state<&Robot::heat, Greater>}},
HEAT> tests what it says	exec/conditions.cpp	{op::heat_above, {2, own_state<&Robot::heat, Greater>}},	{op::heat_above, {2, own_state<&Robot::heat, Less>}},
ENEMY tests what it says	exec/conditions.cpp	{op::enemy, {1, enemy}},	{op::enemy, {1, at_speed}},
RANGE< tests what it says	exec/conditions.cpp	{op::range_below, {2, finding<range_scan, Less>}},	{op::range_below, {2, finding<arc_scan, Less>}},
RANGE> tests what it says	exec/conditions.cpp	{op::range_above, {2, finding<range_scan, Greater>}},	{op::range_above, {2, finding<range_scan, Less>}},
SCAN< tests what it says	exec/conditions.cpp	{op::scan_below, {2, finding<arc_scan, Less>}},	{op::scan_below, {2, finding<range_scan, Less>}},
SCAN> tests what it says	exec/conditions.cpp	{op::scan_above, {2, finding<arc_scan, Greater>}},	{op::scan_above, {2, finding<arc_scan, Less>}},
NUMROBOTS> tests what it says	exec/conditions.cpp	{op::numrobots_above, {2, robots_alive<Greater>}},	{op::numrobots_above, {2, robots_alive<Less>}},
NUMROBOTS< tests what it says	exec/conditions.cpp	{op::numrobots_below, {2, robots_alive<Less>}},	{op::numrobots_below, {2, robots_alive<Greater>}},
NUMROBOTS= tests what it says	exec/conditions.cpp	{op::numrobots_equal, {2, robots_alive<Equal>}},	{op::numrobots_equal, {2, robots_alive<Greater>}},
HIT tests what it says	exec/conditions.cpp	{op::hit, {1, hit}},	{op::hit, {1, at_head}},
ATSPEED tests what it says	exec/conditions.cpp	{op::atspeed, {1, at_speed}},	{op::atspeed, {1, at_head}},
ATHEAD tests what it says	exec/conditions.cpp	{op::athead, {1, at_head}},	{op::athead, {1, at_speed}},
L= tests what it says	exec/conditions.cpp	{op::variable_equal, [](std::int16_t a, std::int16_t v) { return a == v; }},	{op::variable_equal, [](std::int16_t a, std::int16_t v) { return a != v; }},
L< tests what it says	exec/conditions.cpp	{op::variable_below, [](std::int16_t a, std::int16_t v) { return a < v; }},	{op::variable_below, [](std::int16_t a, std::int16_t v) { return a <= v; }},
L> tests what it says	exec/conditions.cpp	{op::variable_above, [](std::int16_t a, std::int16_t v) { return a > v; }},	{op::variable_above, [](std::int16_t a, std::int16_t v) { return a >= v; }},
EOF
)

# Builds and checks one break; writes its verdict to $work/N.verdict.
check_break() {
  local n=$1 rule=$2 file=$3 original=$4 broken=$5 dir=$work/$1
  mkdir -p "$dir"
  local count
  count=$(grep -cF -- "$original" "$source/src/$file" || true)
  if [ "$count" != 1 ]; then
    echo "FAIL $rule: \"$original\" is in src/$file $count times, not once" >"$work/$n.verdict"
    return
  fi
  ORIGINAL=$original BROKEN=$broken awk '{
      at = index($0, ENVIRON["ORIGINAL"])
      if (at) $0 = substr($0, 1, at - 1) ENVIRON["BROKEN"] substr($0, at + length(ENVIRON["ORIGINAL"]))
      print }' "$source/src/$file" >"$dir/broken.cpp"
  # Quoted includes of the file's own folder are found beside the original.
  if ! $compiler $compile_flags -Wno-unused -I"$source/src/$(dirname "$file")" -c "$dir/broken.cpp" \
    -o "$dir/broken.o" 2>"$dir/compile.txt"; then
    echo "FAIL $rule: the broken file does not compile: $(head -c 400 "$dir/compile.txt")" \
      >"$work/$n.verdict"
    return
  fi
  (cd "$build" && ${link_command/ -o varkonix / -o $dir/varkonix $dir/broken.o }) \
    >"$dir/link.txt" 2>&1 || {
    echo "FAIL $rule: does not link: $(head -c 400 "$dir/link.txt")" >"$work/$n.verdict"
    return
  }
  if ! "$dir/varkonix" "${batch[@]}" --shard 2/2 --results "$dir/shard.jsonl" duel.cfg \
    >"$dir/play.txt" 2>&1; then
    echo "FAIL $rule: the broken program does not play: $(tail -c 300 "$dir/play.txt")" \
      >"$work/$n.verdict"
    return
  fi
  local status=0
  "$build/varkonix" --merge "$work/real.jsonl" "$dir/shard.jsonl" >"$dir/merge.txt" 2>&1 ||
    status=$?
  if [ "$broken" = "$original" ]; then
    if [ $status = 0 ]; then
      echo "ok   $rule: merged" >"$work/$n.verdict"
    else
      echo "FAIL $rule: refused: $(cat "$dir/merge.txt")" >"$work/$n.verdict"
    fi
  elif [ $status != 0 ] && grep -q "played by an engine that computes otherwise" "$dir/merge.txt"; then
    echo "ok   $rule: refused" >"$work/$n.verdict"
  else
    echo "FAIL $rule: merged with status $status" >"$work/$n.verdict"
  fi
}

n=0
parallel=$(nproc)
while IFS=$'\t' read -r rule file original broken; do
  n=$((n + 1))
  check_break "$n" "$rule" "$file" "$original" "$broken" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
done <<<"$breaks"
wait

failed=0
for k in $(seq 1 "$n"); do
  cat "$work/$k.verdict"
  grep -q '^FAIL' "$work/$k.verdict" && failed=1
done
exit $failed

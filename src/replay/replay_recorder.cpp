#include "replay/replay_recorder.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/game.h"
#include "graphics/framebuffer.h"
#include "lang/program_hash.h"
#include "platform/text_file.h"
#include "support/dos_text.h"

namespace vx {

namespace {

using nlohmann::ordered_json;

// When the battle is not drawn, a viewer draws it as on the best screen the game knows.
constexpr int default_width = 640;
constexpr int default_height = 480;
constexpr int default_max_color = 15;

std::int64_t thousandths(double v) {
    return static_cast<std::int64_t>(std::llround(v * 1000.0));
}

int whole(double v) {
    return static_cast<int>(std::lround(v));
}

// The robot's colour on a screen of `max_color`: small palettes draw everything in their
// brightest colour, as the arena does.
int robot_color(int r, int max_color) {
    const int color = std::min(r + 1, max_color);
    return max_color < 7 ? max_color : color;
}

std::string hex_color(const Rgb& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// The file the robot was compiled from, as it reads now (shown as code page 437 when it is not
// UTF-8); empty when it cannot be read.
std::string source_text(const Robot& robot) {
    try {
        TextFile file(find_ignoring_case(robot.file_name));
        std::string text;
        while (!file.at_end()) {
            text += file.read_line();
            text += '\n';
        }
        return shown_text(text);
    } catch (const FileError&) {
        return {};
    }
}

ordered_json robot_header(const Game& game, int r, int max_color, const Palette& palette) {
    const Robot& robot = game.robot(r);
    const int color = robot_color(r, max_color);
    ordered_json lines = ordered_json::array();
    for (int line = 1; line <= robot.line_count; ++line)
        lines.push_back(robot.source.source_line(line));
    return {{"number", r},
            {"name", shown_text(robot.name)},
            {"file", shown_text(robot.file_name)},
            {"color", color},
            {"rgb", hex_color(palette[static_cast<std::size_t>(color)])},
            {"program_hash", program_hash(robot)},
            {"source", source_text(robot)},
            {"source_lines", lines}};
}

// D, H, S, X and Y hold the robot's heading, heat, speed and position, which the line has
// already: a program cannot assign them.
bool mirrors_the_robot(char letter) {
    return letter == 'D' || letter == 'H' || letter == 'S' || letter == 'X' || letter == 'Y';
}

// Events of a tick are written as they happen, between commas.
void add_event(std::string& events, const ordered_json& event) {
    if (!events.empty()) events += ',';
    events += event.dump();
}

}  // namespace

bool ReplayRecorder::follows(int) const {
    return recording();
}

void ReplayRecorder::match_begins(const Game& game) {
    if (started_) {
        // A later match of the run: the first one is over.
        if (!ended_) write_end();
        return;
    }
    started_ = true;
    write_header(game);
    write_tick(game, true);
}

void ReplayRecorder::write_header(const Game& game) {
    const bool drawn = game.max_x > 0;
    const int max_color = drawn ? game.max_color : default_max_color;
    const Palette palette = mode_palette(max_color + 1);
    ordered_json colors = ordered_json::array();
    for (const Rgb& c : palette)
        colors.push_back(hex_color(c));
    ordered_json robots = ordered_json::array();
    for (int r = 1; r <= game.robot_count; ++r) {
        robots.push_back(robot_header(game, r, max_color, palette));
        title_ += (r > 1 ? " vs " : "") + shown_text(game.robot(r).name);
    }
    title_ +=
        ", match " + std::to_string(game.match_number) + ", seed " + std::to_string(game.seed);
    const MatchSettings& s = game.settings;
    const ordered_json header = {{"format", "varkonix-replay"},
                                 {"version", format_version},
                                 {"program", program_},
                                 {"config", shown_text(game.config_file_name)},
                                 {"seed", game.seed},
                                 {"match", game.match_number},
                                 {"settings",
                                  {{"graphics_driver", s.graphics_driver},
                                   {"bars", s.bars_on},
                                   {"lines_per_tick", s.lines_per_tick},
                                   {"max_missiles", s.max_missiles},
                                   {"max_ticks", game.max_ticks}}},
                                 {"screen",
                                  {{"width", drawn ? game.max_x + 1 : default_width},
                                   {"height", drawn ? game.max_y + 1 : default_height},
                                   {"max_color", max_color},
                                   {"palette", colors}}},
                                 {"robots", robots}};
    lines_ += header.dump();
    lines_ += '\n';
}

void ReplayRecorder::statement_begins(const Game& game, int r, int line) {
    line_now_[static_cast<std::size_t>(r)] = game.robot(r).source.source_line(line);
}

void ReplayRecorder::robot_damaged(const Game& game, int k, int armor_before, DamageSource source) {
    if (!recording()) return;
    const Robot& robot = game.robot(k);
    add_event(events_, {{"k", "hit"},
                        {"r", k},
                        {"cause", cause_name(source.cause)},
                        {"by", source.credited(k, game.robot_count)},
                        {"lost", armor_before - robot.armor},
                        {"armor", robot.armor}});
    if (!robot.alive()) add_event(events_, {{"k", "destroyed"}, {"r", k}});
}

void ReplayRecorder::missile_burst(const Game&, int owner, int slot, double x, double y) {
    if (!recording()) return;
    burst_[static_cast<std::size_t>(owner)][static_cast<std::size_t>(slot)] = true;
    add_event(events_, {{"k", "burst"},
                        {"r", owner},
                        {"slot", slot},
                        {"x", thousandths(x)},
                        {"y", thousandths(y)}});
}

// The beam starts where the robot stands as it fires, before it moves in that tick.
void ReplayRecorder::laser_fired(const Game& game, int r, double x, double y) {
    if (!recording()) return;
    const Robot& robot = game.robot(r);
    add_event(events_, {{"k", "laser"},
                        {"r", r},
                        {"x0", thousandths(robot.x)},
                        {"y0", thousandths(robot.y)},
                        {"x", thousandths(x)},
                        {"y", thousandths(y)}});
}

void ReplayRecorder::tick_ends(const Game& game) {
    if (!recording()) return;
    // Stepping back in the window plays the match again from its start, unwatched, up to the
    // tick before; the ticks played again are the ones already written.
    if (game.tick <= last_tick_) {
        events_.clear();
        line_now_ = {};
        burst_ = {};
        return;
    }
    write_tick(game, false);
    if (game.alive_count <= 1 || game.at_tick_limit()) {
        over_ = true;
        write_end();
    }
}

// Robot fields: "x" and "y" whole on tick 0, "dx" and "dy" the change since the line before
// after it; the others whole whenever they change; "v" the variables A..Z that changed (all of
// them on tick 0), by letter, but for those that mirror the robot's own figures. "m": the missiles
// that were in flight and still are, as [robot, slot, dx, dy]; a missile launched in the tick has
// its place in its launch event, and one that burst its last place in its burst event.
void ReplayRecorder::write_tick(const Game& game, bool whole_state) {
    last_tick_ = game.tick;
    ordered_json line = {{"t", game.tick}};
    ordered_json robots = ordered_json::object();
    ordered_json missiles = ordered_json::array();
    for (int r = 1; r <= game.robot_count; ++r) {
        const Robot& robot = game.robot(r);
        Shown& was = shown_[static_cast<std::size_t>(r)];
        int& line_now = line_now_[static_cast<std::size_t>(r)];
        Shown now = was;
        now.x = thousandths(robot.x);
        now.y = thousandths(robot.y);
        now.heading = robot.heading;
        now.turret = whole(robot.heading + robot.shift) % 360;
        now.speed = robot.speed;
        now.armor = robot.armor;
        now.heat = robot.heat;
        if (line_now != 0) now.line = line_now;
        now.scan_arc = whole(robot.scan_arc);
        now.scan_distance = whole(robot.scan_distance);
        line_now = 0;
        ordered_json changes = ordered_json::object();
        if (whole_state) {
            changes["x"] = now.x;
            changes["y"] = now.y;
        } else {
            if (now.x != was.x) changes["dx"] = now.x - was.x;
            if (now.y != was.y) changes["dy"] = now.y - was.y;
        }
        const auto put = [&](const char* key, int value, int before) {
            if (whole_state || value != before) changes[key] = value;
        };
        put("h", now.heading, was.heading);
        put("tu", now.turret, was.turret);
        put("sp", now.speed, was.speed);
        put("a", now.armor, was.armor);
        put("ht", now.heat, was.heat);
        put("l", now.line, was.line);
        put("sa", now.scan_arc, was.scan_arc);
        put("sd", now.scan_distance, was.scan_distance);
        now.variables = robot.variables;
        ordered_json variables = ordered_json::object();
        for (std::size_t v = 0; v < now.variables.size(); ++v) {
            const char letter = static_cast<char>('A' + v);
            if (mirrors_the_robot(letter)) continue;
            if (whole_state || now.variables[v] != was.variables[v])
                variables[std::string(1, letter)] = now.variables[v];
        }
        if (!variables.empty()) changes["v"] = std::move(variables);
        if (!changes.empty()) robots[std::to_string(r)] = std::move(changes);
        auto& burst = burst_[static_cast<std::size_t>(r)];
        for (int m = 1; m <= game.settings.max_missiles; ++m) {
            const auto slot = static_cast<std::size_t>(m);
            const Missile& missile = robot.missiles[slot];
            now.in_flight[slot] = missile.active > 0.0;
            now.missile_x[slot] = thousandths(missile.x);
            now.missile_y[slot] = thousandths(missile.y);
            if (!now.in_flight[slot]) {
                // nothing to show
            } else if (was.in_flight[slot] && !burst[slot]) {
                missiles.push_back({r, m, now.missile_x[slot] - was.missile_x[slot],
                                    now.missile_y[slot] - was.missile_y[slot]});
            } else {
                add_event(events_, {{"k", "launch"},
                                    {"r", r},
                                    {"slot", m},
                                    {"x", now.missile_x[slot]},
                                    {"y", now.missile_y[slot]}});
            }
            burst[slot] = false;
        }
        was = now;
    }
    if (!robots.empty()) line["r"] = std::move(robots);
    if (!missiles.empty()) line["m"] = std::move(missiles);
    std::string text = line.dump();
    if (!events_.empty()) {
        text.pop_back();
        text += ",\"e\":[" + events_ + "]}";
        events_.clear();
    }
    lines_ += text;
    lines_ += '\n';
}

// The match's last tick written, and who was alive after it.
void ReplayRecorder::write_end() {
    ended_ = true;
    ordered_json survivors = ordered_json::array();
    for (std::size_t r = 1; r < shown_.size(); ++r)
        if (shown_[r].armor > 0) survivors.push_back(r);
    lines_ +=
        ordered_json{
            {"end", over_ ? "over" : "cut short"}, {"ticks", last_tick_}, {"survivors", survivors}}
            .dump();
    lines_ += '\n';
}

void ReplayRecorder::finish() {
    if (recording()) write_end();
}

}  // namespace vx

#include "fakes/robots.h"

#include <algorithm>

namespace vx::fake {

Robot& put_robot(Game& game, int r, double x, double y, int heading) {
    Robot& robot = game.robot(r);
    robot = Robot{};
    robot.x = x;
    robot.y = y;
    robot.heading = static_cast<std::int16_t>(heading);
    robot.target_heading = robot.heading;
    robot.armor = 100;
    robot.hit_armor = 100;
    game.robot_count = std::max<std::int16_t>(game.robot_count, static_cast<std::int16_t>(r));
    return robot;
}

CodeLine code_line(const std::vector<int>& words) {
    CodeLine line;
    int w = 1;
    for (int word : words)
        line[w++] = static_cast<std::int16_t>(word);
    return line;
}

CodeLine code_line(std::initializer_list<int> words) {
    return code_line(std::vector<int>(words));
}

void load_program(Game& game, int r, std::initializer_list<std::initializer_list<int>> lines) {
    Robot& robot = game.robot(r);
    int n = 0;
    for (const auto& words : lines)
        robot.code[static_cast<std::size_t>(++n)] = code_line(words);
    robot.line_count = static_cast<std::int16_t>(n);
}

}  // namespace vx::fake

#pragma once

#include <string_view>

// The files of web/, built into the program by cmake/web.cmake.
namespace vx::embedded_web {

extern const std::string_view player_html;
extern const std::string_view player_css;
extern const std::string_view player_js;
extern const std::string_view report_html;
extern const std::string_view report_css;

}  // namespace vx::embedded_web

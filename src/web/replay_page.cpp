#include "web/replay_page.h"

#include "web/embedded_web.h"
#include "web/page_text.h"

namespace vx {

std::string replay_page(std::string_view replay_gz, std::string_view title) {
    const std::string data = base64(replay_gz);
    const std::string name = html_escaped(title);
    return fill_template(embedded_web::player_html, {{"title", name},
                                                     {"style", embedded_web::player_css},
                                                     {"script", embedded_web::player_js},
                                                     {"replay", data}});
}

}  // namespace vx

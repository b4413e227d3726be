#include "graphics/embedded_fonts.h"

// Defined in the source that the build generates from the font files.
namespace vx::embedded_jhf {
extern const std::string_view rowmant;
extern const std::string_view gothiceng;
extern const std::string_view futural;
extern const std::string_view rowmans;
}  // namespace vx::embedded_jhf

namespace vx {

std::string_view embedded_font_text(GraphicsFont font) {
    switch (font) {
        case GraphicsFont::triplex:
            return embedded_jhf::rowmant;
        case GraphicsFont::gothic:
            return embedded_jhf::gothiceng;
        case GraphicsFont::small:
            return embedded_jhf::rowmans;
        case GraphicsFont::default_font:
        case GraphicsFont::sans_serif:
            return embedded_jhf::futural;
    }
    return {};
}

}  // namespace vx

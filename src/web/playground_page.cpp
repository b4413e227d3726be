#include "web/playground_page.h"

namespace vx {

#ifdef VARKONIX_PLAYGROUND_FILE
// The page is megabytes of text: the assembler takes the file as it is, where a C++ array of
// its bytes would cost the compiler far longer.
asm(".pushsection .rodata\n"
    ".global varkonix_playground_start\n"
    "varkonix_playground_start:\n"
    ".incbin \"" VARKONIX_PLAYGROUND_FILE
    "\"\n"
    ".global varkonix_playground_end\n"
    "varkonix_playground_end:\n"
    ".popsection\n");
extern "C" const char varkonix_playground_start[];
extern "C" const char varkonix_playground_end[];

std::optional<std::string_view> playground_page() {
    return std::string_view(
        varkonix_playground_start,
        static_cast<std::size_t>(varkonix_playground_end - varkonix_playground_start));
}
#else
std::optional<std::string_view> playground_page() {
    return std::nullopt;
}
#endif

const std::string_view playground_missing =
    "this varkonix was built without the playground page: build the page with "
    "scripts/build-playground, then build varkonix with "
    "-DVARKONIX_PLAYGROUND_PAGE=build-playground/playground.html (scripts/test does both)";

namespace {

// The page's mark of who serves it; empty in the file the program writes.
constexpr std::string_view unserved = R"(<meta name="varkonix-served-by" content="">)";
constexpr std::string_view by_hill = R"(<meta name="varkonix-served-by" content="hill">)";

}  // namespace

std::string hill_playground(std::string_view page) {
    std::string out(page);
    const std::size_t at = out.find(unserved);
    if (at != std::string::npos) out.replace(at, unserved.size(), by_hill);
    return out;
}

}  // namespace vx

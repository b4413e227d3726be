#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Where each compiled line of a program came from: its line number in the source file and its
// text as written (without the spaces around it). Kept for traces and diagnostics only; the game
// never reads it. One string holds every text, so a copy costs one allocation.
class ProgramSource {
  public:
    static constexpr int max_lines = 400;

    void clear();
    // Compiled lines are added in order, from 1.
    void add(int compiled_line, int source_line, std::string_view text);

    // 0 and an empty text for a line that was never added.
    int source_line(int compiled_line) const;
    std::string_view text(int compiled_line) const;

    friend bool operator==(const ProgramSource&, const ProgramSource&) = default;

  private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t source_line = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    const Span* span(int compiled_line) const;

    std::string texts_;
    std::array<Span, max_lines + 1> spans_{};  // index 0 unused
};

}  // namespace vx

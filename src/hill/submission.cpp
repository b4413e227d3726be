/*
 * Checks a robot's name and source and compiles it in a throwaway game, giving the robot together
 * with its program hash. compile_submission runs the cheap checks first, then the source check,
 * then the loader, and reports each refusal as a SubmissionError. Where the compiler has
 * diagnostics, they travel with it.
 */
#include "hill/submission.h"

#include <algorithm>
#include <sstream>

#include "game/limits.h"
#include "lang/loader.h"
#include "lang/program_hash.h"
#include "lang/source_check.h"
#include "platform/text_file.h"
#include "series/silent.h"
#include "support/fatal.h"

namespace vx {

std::string name_fault(const std::string& name) {
    if (name.empty()) return "a robot needs a name";
    // Three less than max_name, as many characters as the ".VX" that compile_submission appends.
    if (name.size() > static_cast<std::size_t>(max_name) - 3)
        return "a robot's name is at most " + std::to_string(max_name - 3) + " characters";
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
    if (!plain) return "a robot's name holds only letters, digits, '_' and '-'";
    return {};
}

std::string source_diagnostics(const std::string& name, const std::string& source,
                               bool errors_only) {
    std::ostringstream out;
    for (const Diagnostic& d :
         check_source(split_text_lines(source, std::string::npos)).diagnostics) {
        if (errors_only && d.severity != Severity::error) continue;
        // A column below 1 is printed as 1, so a line reads like `Duel.VX:12:1: error: ...`.
        out << name << ".VX:" << d.line << ':' << std::max(d.column, 1) << ": "
            << (d.severity == Severity::error ? "error" : "warning") << ": " << d.text << '\n';
    }
    return out.str();
}

CompiledRobot compile_submission(const std::string& name, const std::string& source) {
    if (const std::string fault = name_fault(name); !fault.empty()) throw SubmissionError(fault);
    // Size and line limits come before the source is split or parsed, so an oversized text costs
    // no more than a count.
    if (source.size() > most_source_bytes)
        throw SubmissionError(name + ": a robot's source is at most " +
                              std::to_string(most_source_bytes) + " bytes");
    if (static_cast<std::size_t>(std::count(source.begin(), source.end(), '\n')) >
        most_source_lines)
        throw SubmissionError(name + ": a robot's source is at most " +
                              std::to_string(most_source_lines) + " lines");
    // Warnings are left out here and do not stop a submission.
    const std::string errors = source_diagnostics(name, source, true);
    if (!errors.empty()) throw SubmissionError(name + " does not compile", errors);
    SilentServices services(0);
    Game scratch(services.services());
    scratch.listings_on = false;
    std::ostringstream diagnostics;
    scratch.diagnostics = &diagnostics;
    scratch.robot_count = 1;
    scratch.robot(1).name = name;
    try {
        // The loader can still refuse what the source check let pass; its FatalError becomes a
        // SubmissionError carrying what it wrote to `diagnostics`.
        load_robot_text(scratch, 1, name + ".VX", source);
    } catch (const FatalError& error) {
        throw SubmissionError(name + " does not compile: " + error.text(), diagnostics.str());
    }
    return {scratch.robot(1), program_hash(scratch.robot(1))};
}

}  // namespace vx

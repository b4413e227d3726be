// The web engine's StopSignals: a page has no signals to take, and a run on the one thread it
// has cannot be asked to stop half-way (the page ends its Web Worker instead).
#include "platform/stop_signals.h"

namespace vx {

StopSignals::StopSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {}

StopSignals::~StopSignals() = default;

void StopSignals::watch() {}

}  // namespace vx

#pragma once
// One whole attempt without a window: the engine stepped at the pace it
// asks for, as the wizard's timer steps it, until the attempt ends. The
// terminal's --info and every port of a batch run one, each on its own
// engine and thread.

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "update/outcome.h"
#include "update/update_engine.h"

// port: the COM number; interrupted (may be empty) is asked between steps
// and cuts the attempt short, the loader then told to leave.
AttemptEnd RunAttempt(UpdateEngine& engine, platform::Clock& clock, std::int32_t port,
                      const std::function<bool()>& interrupted);

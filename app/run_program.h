#pragma once
// The program's start-up, on whatever backend and platform it is given:
// both forms, the language from the settings file, the message loop, and
// the error box for any failure that escapes them. Returns 0 on every path.
// options: what the command line asks of the update, handed to the wizard
// as it is made; language (-1 for none), when one was chosen, is given to the
// wizard after the settings file's. listeners: told how the wizard's update
// attempts go, after the wizard itself, in this order. trace: follows the wizard's link, when there
// is one. driver: the command line's driver (one of the listeners), told
// which wizard's language its words follow.

#include <cstdint>
#include <initializer_list>

#include "forms/backend.h"
#include "link/serial_trace.h"
#include "platform/services.h"
#include "update/update_listener.h"
#include "update/update_options.h"

class WizardDriver;

inline constexpr const char* kApplicationTitle = "Kst90VIIMj3_5Daz";

int RunProgram(forms::Backend& backend, platform::Services& services,
               const UpdateOptions& options = {}, std::int32_t language = -1,
               std::initializer_list<UpdateListener*> listeners = {}, SerialTrace* trace = nullptr,
               WizardDriver* driver = nullptr);

#pragma once
// What the command line asks of an update, read once at start-up and handed
// to the wizard when it is made; the engine takes what concerns the device.

#include <cstdint>
#include <string>

struct UpdateOptions {
  std::int32_t port = 0;              // --port: COM number to start the update on; 0 for none
  std::int32_t programming_rate = 0;  // --fast, --baud: a loader's rate; 0 for 9600 in ticks
  bool reinstall = false;             // --reinstall: a device with this version may be updated
  std::string trace{};                // --trace FILE: every byte to FILE; empty for none
  std::int32_t language = -1;         // --lang: 0 French, 1 English; -1 keeps the settings file's
  enum class Answer { Ask, Yes, No };
  Answer answer = Answer::Ask;  // --yes, --no: given to every Yes/No box without asking
  // A port that cannot be opened ends the power-on wait at once, for the
  // front ends that can name the cause; the window waits, as it always has.
  bool end_wait_on_port_failure = false;
};

#pragma once
// One update engine on a link to a simulated device behind the adapter,
// stepped as its drivers step it, with what its listeners hear.

#include <cstdint>
#include <optional>
#include <vector>

#include "link/Com_p04.h"
#include "testkit/simulated_machine.h"
#include "update/update_engine.h"

namespace kst_test {

// What the listeners hear.
struct Heard final : UpdateListener {
  void PowerOnTick(std::int32_t /*ticks*/, bool /*answered*/) override { ++power_on_ticks; }
  void CheckStageDone(std::int32_t stage, bool /*passed*/) override { stages.push_back(stage); }
  void RowStarting(std::int32_t /*done*/, std::int32_t /*rows*/) override { ++rows; }
  void Ended(const AttemptEnd& end) override { endings.push_back(end.outcome); }
  int power_on_ticks = 0;
  std::vector<std::int32_t> stages;
  int rows = 0;
  std::vector<Outcome> endings;
};

struct EngineRun : SimulatedMachine {
  explicit EngineRun(const UpdateOptions& update_options = {}, EnginePlan plan = {},
                     const sim::DeviceConfig& config = {})
      : options(update_options), device(AddDeviceOnAdapter(config)) {
    engine.emplace(link, clock, options, std::move(plan));
    engine->AddListener(heard);
  }

  // Every pace the engine asked for, the last one the ending; virtual time
  // passes as each pace asks.
  std::vector<Pace> Drive() {
    std::vector<Pace> paces{engine->BeginAttempt(kAdapterCom)};
    while (!paces.back().ended) {
      clock.Sleep(paces.back().next_ms);
      paces.push_back(engine->Step());
    }
    return paces;
  }

  UpdateOptions options;
  sim::LoaderDevice& device;
  CP04 link{serial, clock};
  std::optional<UpdateEngine> engine;
  Heard heard;
};

}  // namespace kst_test

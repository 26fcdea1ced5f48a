#pragma once
// The wizard on the headless backend, on the simulated machine's virtual
// time. Start() creates both forms as start-up does (FormMj, FormAPropos).

#include "about/Boiteapropos.h"
#include "forms/application.h"
#include "forms/headless/headless_backend.h"
#include "testkit/simulated_machine.h"
#include "wizard/Tformmj.h"

namespace kst_test {

struct HeadlessWizard : SimulatedMachine {
  forms::HeadlessBackend backend{clock};
  forms::Application app{backend};

  // Both forms, the wizard first, given options; returns the wizard.
  TFormMj& Start(const UpdateOptions& options = {});
};

}  // namespace kst_test

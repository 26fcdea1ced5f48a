#include "testkit/headless_wizard.h"

namespace kst_test {

TFormMj& HeadlessWizard::Start() {
  app.CreateForm(FormMj, services);
  app.CreateForm(FormAPropos, services.system);
  FormMj->Show();
  return *FormMj;
}

}  // namespace kst_test

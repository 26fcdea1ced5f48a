/*
 * Creates the wizard form, then the about box, shows the wizard, and returns it.
 */
#include "testkit/headless_wizard.h"

namespace kst_test {

TFormMj& HeadlessWizard::Start(const UpdateOptions& options) {
  app.CreateForm(FormMj, services, options);
  app.CreateForm(FormAPropos, services.system);
  FormMj->Show();
  return *FormMj;
}

}  // namespace kst_test

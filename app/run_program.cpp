/*
 * Builds the wizard and the about box on the given backend, wires the listeners, trace and driver
 * to the wizard, sets its language and runs the message loop, turning any exception into the
 * application's error box.
 */
#include "app/run_program.h"

#include <exception>

#include "about/Boiteapropos.h"
#include "app/read_language_setting.h"
#include "app/wizard_driver.h"
#include "forms/application.h"
#include "wizard/Tformmj.h"
#include "wizard/text_catalogue.h"

int RunProgram(forms::Backend& backend, platform::Services& services, const UpdateOptions& options,
               std::int32_t language, std::initializer_list<UpdateListener*> listeners,
               SerialTrace* trace, WizardDriver* driver) {
  forms::Application application(backend);
  try {
    application.SetTitle(kApplicationTitle);
    application.SetDialogTexts(MessageBoxTexts());
    // Read as text, the run names a port that cannot be opened at once; the
    // window keeps its wait and its box.
    UpdateOptions update = options;
    update.end_wait_on_port_failure = backend.TextOutput() != nullptr;
    // The settings file can only turn verification on, never off what the command line asked.
    if (ReadVerifySetting(services.system)) update.verify = true;
    application.CreateForm(FormMj, services, update);
    for (UpdateListener* listener : listeners) FormMj->AddUpdateListener(*listener);
    if (trace != nullptr) trace->Follow(FormMj->Link);
    application.CreateForm(FormAPropos, services.system);
    if (driver != nullptr) driver->Follow(FormMj);
    FormMj->SetLanguage(ReadLanguageSetting(services.system));
    // Applied after the settings file's, so a chosen language takes its place.
    FormMj->SetLanguage(language);
    application.Run();
  } catch (const std::exception& error) {
    application.ShowException(error.what());
  } catch (...) {
    application.ShowException("");
  }
  // The driver stops following the wizard once the loop is over, after an error as well.
  if (driver != nullptr) driver->Follow(nullptr);
  return 0;
}

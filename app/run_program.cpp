#include "app/run_program.h"

#include <exception>

#include "about/Boiteapropos.h"
#include "app/read_language_setting.h"
#include "forms/application.h"
#include "wizard/Tformmj.h"
#include "wizard/text_catalogue.h"

int RunProgram(forms::Backend& backend, platform::Services& services, std::int32_t language,
               UpdateObserver* observer, std::int32_t programming_rate,
               const std::function<void(TFormMj&)>& prepare) {
  forms::Application application(backend);
  try {
    application.SetTitle(kApplicationTitle);
    application.SetDialogTexts(MessageBoxTexts());
    application.CreateForm(FormMj, services);
    FormMj->SetUpdateObserver(observer);
    application.CreateForm(FormAPropos, services.system);
    FormMj->SetLanguage(ReadLanguageSetting(services.system));
    FormMj->SetLanguage(language);
    FormMj->SetProgrammingRate(programming_rate);
    // Read as text, the run names a port that cannot be opened at once; the
    // window keeps its wait and its box.
    FormMj->SetEndWaitOnPortFailure(backend.TextOutput() != nullptr);
    if (prepare) prepare(*FormMj);
    application.Run();
  } catch (const std::exception& error) {
    application.ShowException(error.what());
  } catch (...) {
    application.ShowException("");
  }
  return 0;
}

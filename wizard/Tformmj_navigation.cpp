// Moving between the steps, the language change and the About button.
#include "about/Boiteapropos.h"
#include "wizard/Tformmj.h"

void TFormMj::ShowCurrentStep() {
  switch (Step) {
    case step::kLanguage:
      ShowLanguageStep();
      break;
    case step::kWelcome:
      ShowWelcomeStep();
      break;
    case step::kPreparation:
      ShowPreparationStep();
      break;
    case step::kPcConnection:
      ShowPcConnectionStep();
      break;
    case step::kPort:
      ShowPortStep();
      break;
    case step::kLaunch:
      ShowLaunchStep();
      break;
    case step::kPowerOn:
      ShowPowerOnStep();
      break;
    case step::kDeviceCheck:
      ShowDeviceCheckStep();
      break;
    case step::kProgramming:
      ShowProgrammingStep();
      break;
    case step::kResult:
      ShowResultStep();
      break;
    default:
      return;  // 0 and 11 show nothing
  }
  AnnounceStep();
}

void TFormMj::NextStep() {
  ++Step;
  // Step 6 needs a chosen port; without one the wizard silently stays on step 5.
  if (Step == step::kLaunch && ListBoxSelectLangPort.ItemIndex() < 0) {
    --Step;
    return;
  }
  ShowCurrentStep();
  if (Step == step::kPowerOn) engine_.BeginAttempt(SelectedPort);  // the power-on wait has begun
}

void TFormMj::ButtonSuivantClick(forms::Component* /*sender*/) {
  NextStep();
}

void TFormMj::ButtonPrecedantClick(forms::Component* /*sender*/) {
  --Step;
  switch (Step) {
    case step::kLaunch:  // Cancel on step 7: the link stays as the power-on wait left it
      TimerGestionSerie.SetEnabled(false);
      engine_.CutShort();
      ShowLaunchStep();
      AnnounceStep();
      break;
    case step::kProgramming:  // Yes on step 10: another device
      Step = step::kLaunch;
      engine_.EndSession();
      ShowLaunchStep();
      AnnounceStep();
      break;
    default:
      ShowCurrentStep();
      break;
  }
}

void TFormMj::ButtonQuitterClick(forms::Component* /*sender*/) {
  Close();
}

void TFormMj::SetLanguage(std::int32_t language) {
  if (language == Language || language < 0 || language >= 2) return;
  Language = language;
  ShowCurrentStep();
}

void TFormMj::ListBoxSelectLangPortClick(forms::Component* /*sender*/) {
  const int selected = ListBoxSelectLangPort.ItemIndex();
  if (Step == step::kLanguage) {
    SetLanguage(selected);
  } else if (Step == step::kPort) {
    SelectedPort = PortNumberOf(selected >= 0 ? ListBoxSelectLangPort.Items()[selected] : "");
  }
}

void TFormMj::ComboBoxLangueSelSelect(forms::Component* /*sender*/) {
  SetLanguage(ComboBoxLangueSel.ItemIndex());
}

void TFormMj::ButtonAProposClick(forms::Component* /*sender*/) {
  if (FormAPropos == nullptr) return;
  FormAPropos->SetLanguage(Language);
  FormAPropos->ShowModal();
}

#pragma once
// TFormMj: the wizard window, the home of the program's state for the whole
// run. It leads the user through ten steps, one screen at a time; a timer
// drives the serial-port discovery and steps the update engine at the pace
// it asks for. The form listens to the engine: it fills its fields and
// screens from what the engine tells, and posts the outcomes to its own
// window, where the handlers show them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "forms/application.h"
#include "forms/button.h"
#include "forms/combo_box.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/image.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/progress_bar.h"
#include "forms/string_list.h"
#include "forms/timer.h"
#include "link/Com_p04.h"
#include "platform/services.h"
#include "update/update_engine.h"
#include "update/update_listener.h"
#include "update/update_options.h"
#include "wizard/form_messages.h"
#include "wizard/step_table.h"

class TFormMj : public forms::Form, private UpdateListener {
 public:
  static constexpr int kImageRows = 2000;

  // options: what the command line asks of the update, kept for the run.
  TFormMj(forms::Application& application, platform::Services& services,
          const UpdateOptions& options = {});
  ~TFormMj() override;

  // Components, in the order of the window's design.
  forms::Image Image1;
  forms::Label LabelTitreEtape;
  forms::Label LabelLigne1;
  forms::Label LabelLigne2;
  forms::Image ImageConnectAppareilaPC;
  forms::Label LabelLigne3;
  forms::Label LabelLigne4;
  forms::Label LabelLigne5;
  forms::Label LabelBarreProgression;
  forms::ProgressBar ProgressBarProgrammation;
  // --verify: under the result, what was read back; hidden on every other
  // screen and without --verify.
  forms::Label LabelRelecture;
  forms::ListBox ListBoxSelectLangPort;
  forms::ComboBox ComboBoxLangueSel;
  forms::Edit EditEtape;
  forms::Button ButtonAPropos;
  forms::Button ButtonQuitter;
  forms::Button ButtonPrecedant;
  forms::Button ButtonSuivant;
  forms::Timer TimerGestionSerie;

  // The form's own fields, in declaration order; every one starts from zero.
  std::int32_t Language = 0;                    // 0 French, 1 English
  std::unique_ptr<forms::StringList> PortList;  // sorted serial port entries
  std::string PreferredPort;                    // the maker's adapter's entry, or empty
  std::int32_t Step = 0;                        // step on screen, step::kLanguage to kResult
  std::int32_t SubStep = 0;                     // stage of the device check, check_stage::
  std::int32_t ImageWidth = 0;                  // full width of the connection picture
  std::int32_t SelectedPort = 0;                // COM number of the chosen entry
  std::uint32_t SerialNumber = 0;               // read by the device check
  std::int32_t Variant = 0;                     // hardware variant, picks the image
  CP04 Link;                                    // the device link, as long as the form
  std::uint32_t VersionMajor = 0;               // firmware version read from the device
  std::uint32_t VersionMinor = 0;
  std::array<const char*, kImageRows> ImageLines{};  // rows of the selected image
  std::int32_t NextLine = 0;                         // next image row to program

  // Who is told how update attempts go, after the form, in the order added.
  void AddUpdateListener(UpdateListener& listener) { engine_.AddListener(listener); }
  const UpdateOptions& Options() const { return options_; }

  // Navigation.
  void NextStep();
  void SetLanguage(std::int32_t language);
  void ButtonSuivantClick(forms::Component* sender);
  void ButtonPrecedantClick(forms::Component* sender);
  void ButtonQuitterClick(forms::Component* sender);
  void ListBoxSelectLangPortClick(forms::Component* sender);
  void ComboBoxLangueSelSelect(forms::Component* sender);
  void ButtonAProposClick(forms::Component* sender);
  void FormDestroy(forms::Component* sender);

  // The step screens, steps 1 to 10.
  void ShowLanguageStep();
  void ShowWelcomeStep();
  void ShowPreparationStep();
  void ShowPcConnectionStep();
  void ShowPortStep();
  void ShowLaunchStep();
  void ShowPowerOnStep();
  void ShowDeviceCheckStep();
  void ShowProgrammingStep();
  void ShowResultStep();
  void ShowReadBack();  // --verify's line under the result

  // Serial ports: rebuilds PortList from the port map; true when it changed.
  bool ScanSerialPorts();
  // COM number in a port entry: -1 without "COM", -2 without a usable number after it.
  static std::int32_t PortNumberOf(const std::string& entry);

  // The timer's tick: the work of the current step.
  void TimerGestionSerieTimer(forms::Component* sender);

  // Outcomes of the update, and the message map that routes them.
  void WMLinkFailure(forms::Message& message);
  void WMPowerOnTimeout(forms::Message& message);
  void WMStepDone(forms::Message& message);
  void WMDeviceRejected(forms::Message& message);
  void Dispatch(forms::Message& message) override;

 private:
  // The update process (see TimerGestionSerieTimer): a step of the engine
  // a tick, and what the engine tells of it.
  void RefreshPortListBox();
  void StepUpdate();
  void ChooseImage();
  void Report(unsigned message, std::uintptr_t w_param);
  void StopAndReport(unsigned message, std::uintptr_t w_param);
  void AnotherAttemptOrClose(forms::ModalResult answer);
  void PowerOnTick(std::int32_t ticks, bool answered) override;
  void CheckStageDone(std::int32_t stage, bool passed) override;
  void ProgrammingStarted(const ProgrammingStart& start) override;
  void RowStarting(std::int32_t done, std::int32_t rows) override;
  void Ended(const AttemptEnd& end) override;

  void ApplyDesign();
  void ShowStepCounter();
  void NameForScreenReaders();
  void ShowCurrentStep();
  // Tells a screen reader the step on screen: its title and first line.
  void AnnounceStep();
  // A line that has just appeared during a step, for a screen reader too.
  void ShowMessage(forms::Label& line, const std::string& text);
  std::string VersionHeading() const;

  platform::SerialPortMap& port_map_;
  platform::Clock& clock_;
  platform::SystemServices& system_;  // asked what stood in the way of a power-on wait
  const UpdateOptions options_;
  UpdateEngine engine_;  // runs each attempt on Link
};

// The wizard, as start-up created it.
extern TFormMj* FormMj;

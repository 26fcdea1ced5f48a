#pragma once
// TFormMj: the wizard window, the home of the program's state for the whole
// run. It leads the user through ten steps, one screen at a time; a timer
// drives the serial-port discovery and the update, and the update reports
// back through messages posted to the form's own window.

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
#include "wizard/step_table.h"
#include "wizard/update_observer.h"

// Messages the update posts to the form (WM_USER + n).
inline constexpr unsigned WM_LINK_FAILURE = 1025;      // wParam: the link's result code
inline constexpr unsigned WM_POWER_ON_TIMEOUT = 1029;  // wParam: 0
inline constexpr unsigned WM_STEP_DONE = 1030;         // wParam: 0
inline constexpr unsigned WM_DEVICE_REJECTED =
    1031;  // wParam: a REJECT_* reason (update_observer.h)

class TFormMj : public forms::Form {
 public:
  static constexpr int kImageRows = 2000;

  TFormMj(forms::Application& application, platform::Services& services);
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

  // Who is told how update attempts go; null (the default) for nobody.
  void SetUpdateObserver(UpdateObserver* observer) { observer_ = observer; }
  // Lets the device check take a device that already has the version this
  // update installs (and only that one), to install it again.
  void SetReinstall(bool reinstall) { reinstall_ = reinstall; }
  // Ends the power-on wait at once, as a time-out, when the port cannot be
  // opened (for the terminal, which names the cause); the window waits.
  void SetEndWaitOnPortFailure(bool end) { end_wait_on_port_failure_ = end; }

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

  // Serial ports: rebuilds PortList from the port map; true when it changed.
  bool ScanSerialPorts();
  // COM number in a port entry: -1 without "COM", -2 without a usable number after it.
  static std::int32_t PortNumberOf(const std::string& entry);

  // The timer's tick: the work of the current step.
  void TimerGestionSerieTimer(forms::Component* sender);

  // Programming at another of the loader's line rates, rows back to back
  // rather than one a tick; 0, as at start, keeps 9600 baud and the ticks.
  void SetProgrammingRate(std::int32_t rate) { programming_rate_ = rate; }
  // Back to back, the step's timer ticks at once again after each slice of rows.
  static constexpr int kBackToBackTickMs = 1;
  static constexpr std::uint32_t kBackToBackSliceMs = 50;

  // Outcomes of the update, and the message map that routes them.
  void WMLinkFailure(forms::Message& message);
  void WMPowerOnTimeout(forms::Message& message);
  void WMStepDone(forms::Message& message);
  void WMDeviceRejected(forms::Message& message);
  void Dispatch(forms::Message& message) override;

 private:
  // The update process, a piece per tick (see TimerGestionSerieTimer).
  void RefreshPortListBox();
  void WaitForPowerOn();
  void CheckDevice();
  bool ChooseImage();
  void ProgramRows();
  bool ProgramNextRow();  // false once no row is to follow in the same tick
  bool RowsBackToBack() const;
  void EndOfProgramming();
  void Report(unsigned message, std::uintptr_t w_param);
  void StopAndReport(unsigned message, std::uintptr_t w_param);
  void StopAndReportLinkFailure();
  void AnotherAttemptOrClose(forms::ModalResult answer);
  void BeginAttempt();
  void EndAttempt(const AttemptEnd& end);

  void ApplyDesign();
  void ShowStepCounter();
  void ShowCurrentStep();
  std::string VersionHeading() const;

  platform::SerialPortMap& port_map_;
  UpdateObserver* observer_ = nullptr;
  bool attempt_underway_ = false;           // told started, not yet how it ended
  DeviceReading reading_;                   // what this attempt's check has read, for the observer
  std::int32_t power_on_result_ = kLinkOk;  // the last wake-up attempt's, for the observer
  bool reinstall_ = false;
  bool end_wait_on_port_failure_ = false;
  platform::Clock& clock_;
  std::int32_t programming_rate_ = 0;
  std::uint32_t line_rate_ = 0;  // this attempt's programming rate, 0 until it starts
};

// The wizard, as start-up created it.
extern TFormMj* FormMj;

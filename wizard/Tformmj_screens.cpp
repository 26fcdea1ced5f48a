// The ten step screens. Each sets exactly its own list of properties, in
// order, and leaves every other as the design or an earlier screen left it.
#include "platform/words.h"
#include "text/cp1252.h"
#include "text/text.h"
#include "update/firmware_images.h"
#include "wizard/Tformmj.h"
#include "wizard/text_catalogue.h"

using forms::Alignment;
using text::Format;

std::string TFormMj::VersionHeading() const {
  return Format(TitleUpdateVersion[Language], kInstalledMajor, kInstalledMinor, Link.DeviceName());
}

// Every screen shows the counter, and with it the names a screen reader
// gives the controls in the screen's language.
void TFormMj::ShowStepCounter() {
  // Shows Step out of step::kCount; for example, with Step at 5 it reads step 5 of step::kCount. A
  // screen must call this after Step already holds the new step.
  EditEtape.SetText(Format(StepCounter[Language], Step, step::kCount));
  // The accessible names also depend on Step, so they are refreshed together with the counter.
  NameForScreenReaders();
}

// Only what a screen reader is told: the screen does not change.
void TFormMj::NameForScreenReaders() {
  Image1.SetAccessibleName(ReaderLogo[Language]);
  // Only on step 4, where the picture is shown at full width with the PC, is it named as the
  // device connected. Every other step names it as the device with its cable, matching the cropped
  // picture on step 3.
  ImageConnectAppareilaPC.SetAccessibleName(Format(
      (Step == step::kPcConnection ? ReaderDeviceConnected : ReaderDeviceWithCable)[Language],
      Link.DeviceName()));
  EditEtape.SetAccessibleName(ReaderStepField[Language]);
  ProgressBarProgrammation.SetAccessibleName(ReaderProgress[Language]);
  // The line above the bar tells the progress in figures.
  ProgressBarProgrammation.SetAccessibleLabel(Step == step::kProgramming ? &LabelBarreProgression
                                                                         : nullptr);
  ComboBoxLangueSel.SetAccessibleName(ReaderLanguageList[Language]);
  // One list, of languages on step 1 and of ports from step 5 on, each
  // under the line that asks for a choice.
  ListBoxSelectLangPort.SetAccessibleName(
      (Step == step::kLanguage ? ReaderLanguageList : ReaderPortList)[Language]);
  // The list is tied to LabelLigne3 on step 1 and LabelLigne2 on step 5, the lines those screens
  // place it against. On other steps the list is hidden and gets no label.
  ListBoxSelectLangPort.SetAccessibleLabel(Step == step::kLanguage ? &LabelLigne3
                                           : Step == step::kPort   ? &LabelLigne2
                                                                   : nullptr);
}

void TFormMj::AnnounceStep() {
  // The line under the title that says what to do on each step; the device
  // check has none until its findings come.
  const forms::Label* first = nullptr;
  switch (Step) {
    case step::kLanguage:
      first = &LabelLigne3;
      break;
    case step::kWelcome:
    case step::kPort:
      first = &LabelLigne2;
      break;
    case step::kPreparation:
    case step::kPcConnection:
    case step::kLaunch:
    case step::kPowerOn:
      first = &LabelLigne1;
      break;
    case step::kProgramming:
      first = &LabelLigne5;
      break;
    case step::kResult:
      first = &LabelBarreProgression;
      break;
    // Any step outside 1 to 10 also lands here, so only the title is announced.
    default:
      break;
  }
  // Trailing spaces are dropped before joining. A title ending in a full stop then gets only a
  // space; otherwise ". " is inserted, so a title reading Start and a line reading Click Next
  // become Start. Click Next.
  std::string said = LabelTitreEtape.Caption();
  while (!said.empty() && said.back() == ' ') said.pop_back();
  // A hidden or empty first line adds nothing, so a screen that hides its usual line is announced
  // by its title alone.
  if (first != nullptr && first->Visible() && !first->Caption().empty())
    said += (said.ends_with('.') ? " " : ". ") + first->Caption();
  Announce(said);
}

// The caption is set before the label is shown, and the same text is then announced, so a screen
// reader hears the line as soon as it appears.
void TFormMj::ShowMessage(forms::Label& line, const std::string& text) {
  line.SetCaption(text);
  line.SetVisible(true);
  Announce(text);
}

// Previous is disabled because no step comes before this one. The list is refilled with the two
// language names in order, so an item's index equals the language number.
void TFormMj::ShowLanguageStep() {
  ButtonPrecedant.SetEnabled(false);
  ImageConnectAppareilaPC.SetVisible(false);
  LabelTitreEtape.SetCaption(Format(TitleUpdateDevice[Language], Link.DeviceName()));
  ShowStepCounter();
  SetCaption(VersionHeading());
  LabelLigne1.SetCaption(VersionHeading());
  LabelLigne1.SetAlignment(Alignment::Center);
  LabelLigne1.SetFontStyle(forms::kBold);
  LabelLigne1.SetVisible(true);
  LabelLigne2.SetCaption(LanguageHeading[Language]);
  LabelLigne2.SetAlignment(Alignment::Center);
  LabelLigne2.SetVisible(true);
  LabelLigne3.SetCaption(LanguagePrompt[Language]);
  LabelLigne3.SetVisible(true);
  LabelLigne4.SetVisible(false);
  LabelLigne5.SetVisible(false);
  LabelBarreProgression.SetCaption(WelcomeBenefits[Language]);
  LabelBarreProgression.SetFontStyle(forms::kItalic);
  LabelBarreProgression.SetFontSize(10);
  LabelBarreProgression.SetAlignment(Alignment::Center);
  LabelBarreProgression.SetVisible(true);
  ButtonAPropos.SetCaption(ButtonAbout[Language]);
  ButtonQuitter.SetCaption(ButtonQuit[Language]);
  ButtonPrecedant.SetCaption(ButtonPrevious[Language]);
  ButtonSuivant.SetCaption(ButtonNext[Language]);
  // The list stands just right of the instruction, wherever its text ends.
  ListBoxSelectLangPort.SetTop(LabelLigne3.Top() - 2);
  // Eight instruction lines tall.
  ListBoxSelectLangPort.SetHeight(8 * LabelLigne3.Height());
  // Placed 10 pixels past the measured end of the instruction text. For example, text measured at
  // 200 pixels on a label at left 8 puts the list at 218, so a translation of a different length
  // moves the list with it.
  ListBoxSelectLangPort.SetLeft(LabelLigne3.Left() +
                                TextWidth(LabelLigne3.Caption(), LabelLigne3.Font()) + 10);
  ListBoxSelectLangPort.SetStyle(forms::ListBoxStyle::OwnerDrawFixed);
  ListBoxSelectLangPort.ClearItems();
  ListBoxSelectLangPort.SetSorted(false);
  ListBoxSelectLangPort.AddItem(LanguageNames[0]);
  ListBoxSelectLangPort.AddItem(LanguageNames[1]);
  // Selects the active language. Clicking it again calls SetLanguage, which ignores a value equal
  // to Language.
  ListBoxSelectLangPort.SetItemIndex(Language);
  ListBoxSelectLangPort.SetVisible(true);
}

void TFormMj::ShowWelcomeStep() {
  ButtonPrecedant.SetEnabled(true);
  ImageConnectAppareilaPC.SetVisible(false);
  SetCaption(VersionHeading());
  ButtonQuitter.SetCaption(ButtonQuit[Language]);
  ButtonPrecedant.SetCaption(ButtonPrevious[Language]);
  ButtonSuivant.SetCaption(ButtonNext[Language]);
  ShowStepCounter();
  LabelTitreEtape.SetCaption(Format(TitleWelcome[Language], Link.DeviceName()));
  ButtonAPropos.SetCaption(ButtonAbout[Language]);
  LabelLigne1.SetCaption(VersionHeading());
  LabelLigne1.SetAlignment(Alignment::Center);
  LabelLigne1.SetFontStyle(forms::kBold);
  LabelLigne2.SetCaption(WelcomeGreeting[Language]);
  LabelLigne3.SetCaption(Format(WelcomeLatestUpdate[Language], Link.DeviceName()));
  LabelLigne4.SetCaption(WelcomePerformance[Language]);
  LabelBarreProgression.SetCaption(WelcomeBenefits[Language]);
  LabelBarreProgression.SetFontStyle(forms::kItalic);
  LabelBarreProgression.SetFontSize(10);
  LabelBarreProgression.SetAlignment(Alignment::Center);
  LabelLigne1.SetVisible(true);
  LabelLigne2.SetVisible(true);
  LabelLigne3.SetVisible(true);
  LabelLigne4.SetVisible(true);
  LabelLigne5.SetVisible(false);
  LabelBarreProgression.SetVisible(true);
  ListBoxSelectLangPort.SetVisible(false);
}

void TFormMj::ShowPreparationStep() {
  LabelTitreEtape.SetCaption(Format(TitlePreparation[Language], Link.DeviceName()));
  LabelLigne1.SetAlignment(Alignment::LeftJustify);
  LabelLigne1.SetFontStyle(forms::kPlain);
  LabelBarreProgression.SetFontStyle(forms::kPlain);
  LabelBarreProgression.SetFontSize(8);
  LabelBarreProgression.SetAlignment(Alignment::LeftJustify);
  LabelBarreProgression.SetVisible(false);
  LabelLigne1.SetCaption(Format(PreparationConnectCable[Language], Link.DeviceName()));
  LabelLigne1.SetVisible(true);
  LabelLigne2.SetVisible(false);
  LabelLigne3.SetVisible(false);
  LabelLigne4.SetVisible(false);
  LabelLigne5.SetVisible(false);
  ComboBoxLangueSel.SetVisible(false);
  // The left 15/24 of the picture: the device with its cable, without the PC.
  ImageConnectAppareilaPC.SetWidth(ImageWidth * 15 / 24);
  ButtonPrecedant.SetEnabled(true);
  ImageConnectAppareilaPC.SetVisible(true);
  ShowStepCounter();
  ListBoxSelectLangPort.SetVisible(false);
}

void TFormMj::ShowPcConnectionStep() {
  LabelTitreEtape.SetCaption(Format(TitleConnection[Language], Link.DeviceName()));
  // Back to the full saved width, so the PC appears beside the device. This also applies when
  // returning from step 5.
  ImageConnectAppareilaPC.SetWidth(ImageWidth);
  LabelLigne1.SetCaption(ConnectionConnectCable[Language]);
  LabelLigne1.SetVisible(true);
  LabelLigne2.SetVisible(false);
  LabelLigne3.SetVisible(false);
  LabelLigne4.SetVisible(false);
  LabelLigne5.SetVisible(false);
  ListBoxSelectLangPort.SetVisible(false);
  ImageConnectAppareilaPC.SetVisible(true);
  ShowStepCounter();
}

// The list is rebuilt, sorted, from PortList on every showing. The maker's adapter entry, if there
// is one, is preselected. Otherwise nothing is selected, and NextStep keeps the wizard on this
// step until the user picks a port.
void TFormMj::ShowPortStep() {
  LabelTitreEtape.SetCaption(TitlePortChoice[Language]);
  ButtonQuitter.SetCaption(ButtonQuit[Language]);
  ImageConnectAppareilaPC.SetVisible(false);
  LabelLigne1.SetVisible(false);
  LabelLigne2.SetFontStyle(forms::kPlain);
  LabelLigne2.SetCaption(PortChoicePrompt[Language]);
  LabelLigne2.SetVisible(true);
  LabelLigne3.SetVisible(false);
  LabelLigne4.SetVisible(false);
  LabelLigne5.SetVisible(false);
  ListBoxSelectLangPort.SetVisible(true);
  ListBoxSelectLangPort.ClearItems();
  ListBoxSelectLangPort.SetSorted(true);
  if (PortList->Count() > 0) {
    ListBoxSelectLangPort.AssignItems(*PortList);
  } else {
    // The list box stays empty; a later showing lists the entry.
    PortList->Add(NoSerialPort[Language]);
  }
  // Placed two prompt-line heights below the prompt and centred on the form's width. For example,
  // a width of 600 and a list 153 wide give a left edge of (600 - 153) / 2 = 223.
  ListBoxSelectLangPort.SetTop(LabelLigne2.Top() + 2 * LabelLigne2.Height());
  ListBoxSelectLangPort.SetHeight(8 * LabelLigne2.Height());
  ListBoxSelectLangPort.SetLeft((Width() - ListBoxSelectLangPort.Width()) / 2);
  // With no preferred entry, or one missing from the list, nothing is selected.
  ListBoxSelectLangPort.SetItemIndex(
      PreferredPort.empty() ? -1 : ListBoxSelectLangPort.Items().IndexOf(PreferredPort));
  ButtonSuivant.SetCaption(ButtonNext[Language]);
  ButtonPrecedant.SetCaption(ButtonPrevious[Language]);
  ShowStepCounter();
  ProgressBarProgrammation.SetVisible(false);
  LabelBarreProgression.SetVisible(false);
  ButtonPrecedant.SetVisible(true);
  ButtonSuivant.SetEnabled(true);
  // Returns to the port-scan pace, because the power-on, check and programming steps set other
  // intervals.
  TimerGestionSerie.SetEnabled(true);
  TimerGestionSerie.SetInterval(interval_ms::kPortScan);
}

void TFormMj::ShowLaunchStep() {
  LabelTitreEtape.SetCaption(TitleCheckAndLaunch[Language]);
  LabelRelecture.SetVisible(false);  // another device: the last one's read-back goes
  ButtonSuivant.SetCaption(ButtonConnect[Language]);
  ButtonPrecedant.SetCaption(ButtonPrevious[Language]);
  ButtonQuitter.SetCaption(ButtonQuit[Language]);
  ButtonSuivant.SetVisible(true);
  ButtonSuivant.SetEnabled(true);
  LabelLigne1.SetCaption(Format(LaunchCheckConnected[Language], Link.DeviceName()));
  LabelLigne2.SetAlignment(Alignment::LeftJustify);
  LabelLigne2.SetCaption(Format(LaunchSwitchOnAfterConnect[Language], Link.DeviceName()));
  LabelLigne4.SetCaption(Format(LaunchClickConnect[Language], Link.DeviceName()));
  LabelLigne1.SetVisible(true);
  LabelLigne2.SetVisible(true);
  LabelLigne4.SetVisible(true);
  LabelLigne3.SetVisible(false);
  LabelLigne5.SetVisible(false);
  ComboBoxLangueSel.SetVisible(false);
  LabelBarreProgression.SetVisible(false);
  ProgressBarProgrammation.SetVisible(false);
  ShowStepCounter();
  ButtonQuitter.SetEnabled(true);
  ListBoxSelectLangPort.SetVisible(false);
}

void TFormMj::ShowPowerOnStep() {
  LabelLigne2.SetVisible(false);
  LabelLigne3.SetVisible(false);
  LabelLigne4.SetVisible(false);
  LabelLigne5.SetVisible(false);
  ComboBoxLangueSel.SetVisible(false);
  LabelTitreEtape.SetCaption(TitleWaitConnection[Language]);
  LabelLigne1.SetFontStyle(forms::kBold);
  LabelLigne1.SetCaption(Format(WaitSwitchOn[Language], Link.DeviceName()));
  ButtonPrecedant.SetCaption(ButtonCancel[Language]);
  // The bar's range becomes 0 to kPowerOnTicks but stays hidden here. NextLine returns to row 0 so
  // that programming starts from the first image row.
  ProgressBarProgrammation.SetPosition(0);
  ProgressBarProgrammation.SetMin(0);
  ProgressBarProgrammation.SetMax(kPowerOnTicks);
  ProgressBarProgrammation.SetStep(1);
  NextLine = 0;
  ProgressBarProgrammation.SetSmooth(false);
  ProgressBarProgrammation.SetVisible(false);
  // Next stays off during the wait. The step can only be left by Cancel or by the messages the
  // engine's outcomes post.
  ButtonSuivant.SetEnabled(false);
  // With no entry selected there is no port to name; SetPort then keeps its own.
  const int selected = ListBoxSelectLangPort.ItemIndex();
  SelectedPort = PortNumberOf(selected >= 0 ? ListBoxSelectLangPort.Items()[selected] : "");
  // A port still held from an earlier attempt (after Cancel, or a leave
  // exchange that failed) is let go, so the wake-up goes to the port chosen
  // now, on a fresh handle, rather than to the old one.
  if (Link.IsOpen()) Link.Close();
  Link.SetPort(SelectedPort);
  // From here the timer ticks at the power-on pace, stepping the engine through the wait.
  TimerGestionSerie.SetInterval(interval_ms::kPowerOn);
  TimerGestionSerie.SetEnabled(true);
  ShowStepCounter();
  ListBoxSelectLangPort.SetVisible(false);
}

// Previous is hidden and Quit disabled, so neither button can leave the check. SubStep restarts at
// the identity stage on every attempt.
void TFormMj::ShowDeviceCheckStep() {
  LabelLigne1.SetFontStyle(forms::kPlain);
  LabelTitreEtape.SetCaption(TitleDeviceCheck[Language]);
  ShowStepCounter();
  ProgressBarProgrammation.SetVisible(false);
  ButtonPrecedant.SetVisible(false);
  LabelBarreProgression.SetVisible(false);
  LabelLigne1.SetVisible(false);
  LabelLigne5.SetVisible(false);
  SubStep = check_stage::kIdentity;
  ButtonQuitter.SetEnabled(false);
  TimerGestionSerie.SetInterval(interval_ms::kDeviceCheck);
  TimerGestionSerie.SetEnabled(true);
  ListBoxSelectLangPort.SetVisible(false);
}

// The position is reset to 0 before the percentage is computed, so this caption always starts at
// 0.0 %. Later updates come from the engine's row reports.
void TFormMj::ShowProgrammingStep() {
  ProgressBarProgrammation.SetPosition(0);
  ProgressBarProgrammation.SetSmooth(true);
  ProgressBarProgrammation.SetStep(1);
  LabelTitreEtape.SetCaption(Format(TitleProgramming[Language], Link.DeviceName()));
  // A bar without rows yet reads 0 % rather than dividing by zero.
  const int maximum = ProgressBarProgrammation.Max();
  const double done = maximum > 0 ? 100.0 * ProgressBarProgrammation.Position() / maximum : 0.0;
  LabelBarreProgression.SetCaption(Format(ProgrammingProgress[Language], done));
  LabelLigne5.SetCaption(Format(ProgrammingTransmission[Language], Link.DeviceName()));
  LabelLigne5.SetVisible(true);
  ProgressBarProgrammation.SetVisible(true);
  LabelBarreProgression.SetVisible(true);
  // Rows sent back to back get their own interval; otherwise the timer uses the programming pace.
  TimerGestionSerie.SetInterval(engine_.RowsBackToBack() ? interval_ms::kBackToBack
                                                         : interval_ms::kProgramming);
  TimerGestionSerie.SetEnabled(true);
  ShowStepCounter();
  ListBoxSelectLangPort.SetVisible(false);
}

// Quit becomes No and Previous becomes Yes. ButtonPrecedantClick lowers Step from 10 to 9, treats
// that as a request for another device and returns to step 6. No closes the window.
void TFormMj::ShowResultStep() {
  LabelTitreEtape.SetCaption(TitleUpdateSucceeded[Language]);
  ButtonSuivant.SetVisible(false);
  ButtonQuitter.SetCaption(ButtonNo[Language]);
  ButtonPrecedant.SetCaption(ButtonYes[Language]);
  ButtonPrecedant.SetVisible(true);
  LabelBarreProgression.SetCaption(Format(SuccessUpdateAnother[Language], Link.DeviceName()));
  ProgressBarProgrammation.SetVisible(false);
  ButtonQuitter.SetEnabled(true);
  LabelLigne1.SetVisible(false);
  LabelLigne2.SetVisible(false);
  LabelLigne3.SetVisible(false);
  LabelLigne4.SetVisible(false);
  LabelLigne5.SetVisible(false);
  ShowStepCounter();
  ListBoxSelectLangPort.SetVisible(false);
  ShowReadBack();
}

void TFormMj::ShowReadBack() {
  static constexpr platform::WordPair kReadBack = {
      "Relecture : %s octets de données et la version %s relus, conformes à ce qui a été écrit.",
      "Read back: %s data bytes and version %s, as written."};
  const std::optional<AttemptEnd>& end = engine_.Ending();
  // The line appears only with --verify and an ending stamped as read back. Otherwise it is
  // hidden, even though a caption from an earlier device may remain in it.
  const bool read_back = options_.verify && end && end->stamp == StampState::ReadBack;
  if (read_back) {
    // Filled in the current language, then converted to Windows-1252 for the label. The minor
    // number is not padded: 2 and 5 give 2.5, while 2 and 10 give 2.10.
    LabelRelecture.SetCaption(text::Utf8ToCp1252(
        platform::Fill(kReadBack, Language,
                       {std::to_string(end->data_bytes_verified),
                        std::to_string(kInstalledMajor) + "." + std::to_string(kInstalledMinor)})));
  }
  LabelRelecture.SetVisible(read_back);
}

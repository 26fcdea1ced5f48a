// Construction and destruction of the wizard window, its design properties
// and the program-wide reference to it.
#include "wizard/Tformmj.h"

#include "wizard/text_catalogue.h"

// Starts null and is never assigned in this file, so any code that reads it must cope with null
// until the wizard exists.
TFormMj* FormMj = nullptr;

// Each component is built with this form as its owner and its design name. Members are initialised
// in declaration order, so Link, declared among the form's fields, exists before engine_ takes it
// by reference. clock_, options_ and system_ are also set before engine_, which uses them.
TFormMj::TFormMj(forms::Application& application, platform::Services& services,
                 const UpdateOptions& options)
    : forms::Form(application, "FormMj"),
      Image1(this, "Image1"),
      LabelTitreEtape(this, "LabelTitreEtape"),
      LabelLigne1(this, "LabelLigne1"),
      LabelLigne2(this, "LabelLigne2"),
      ImageConnectAppareilaPC(this, "ImageConnectAppareilaPC"),
      LabelLigne3(this, "LabelLigne3"),
      LabelLigne4(this, "LabelLigne4"),
      LabelLigne5(this, "LabelLigne5"),
      LabelBarreProgression(this, "LabelBarreProgression"),
      ProgressBarProgrammation(this, "ProgressBarProgrammation"),
      LabelRelecture(this, "LabelRelecture"),
      ListBoxSelectLangPort(this, "ListBoxSelectLangPort"),
      ComboBoxLangueSel(this, "ComboBoxLangueSel"),
      EditEtape(this, "EditEtape"),
      ButtonAPropos(this, "ButtonAPropos"),
      ButtonQuitter(this, "ButtonQuitter"),
      ButtonPrecedant(this, "ButtonPrecedant"),
      ButtonSuivant(this, "ButtonSuivant"),
      TimerGestionSerie(this, "TimerGestionSerie"),
      Link(services.serial, services.clock),
      port_map_(services.port_map),
      clock_(services.clock),
      system_(services.system),
      options_(options),
      engine_(Link, clock_, options_,
              EnginePlan{.end_session_after_update = false,  // the result screen's answer ends it
                         .port_advice = [this](std::int32_t port, std::uint32_t error) {
                           // Forwards the engine's question unchanged: the port number and error
                           // code go straight to the system services, and their answer goes back
                           // to the engine.
                           return system_.PortAdvice(port, error);
                         }}) {
  // Registered before any screen is shown or the timer is enabled, so no report from the engine
  // can arrive before the form is listening.
  engine_.AddListener(*this);
  // Fixes sizes, positions and event handlers once. The step screens only change captions, styles,
  // visibility and a few positions on top of this layout.
  ApplyDesign();
  // Starts on step 1 in French (language 0). The fields already start at zero; these lines set
  // them explicitly.
  PreferredPort.clear();
  Step = step::kLanguage;
  Language = 0;
  // PortList must exist before ScanSerialPorts, which compares its findings against it and assigns
  // into it. Keeping it sorted lets IndexOf find entries.
  PortList = std::make_unique<forms::StringList>();
  PortList->SetSorted(true);
  // Saves the design width, 362, before the preparation step narrows the picture to 15/24 of it.
  // The PC-connection step restores the full width from this value.
  ImageWidth = ImageConnectAppareilaPC.Width();
  // Fills PortList before any screen needs it; whether the list changed does not matter here.
  ScanSerialPorts();
  ShowLanguageStep();
  // Step 1 is shown directly rather than through ShowCurrentStep, so it is announced here.
  AnnounceStep();
  // The timer runs from the first screen at the port-scan pace. What each tick does depends on
  // Step.
  TimerGestionSerie.SetInterval(interval_ms::kPortScan);
  TimerGestionSerie.SetEnabled(true);
  // Single selection and no sorting. On step 1 the clicked index is passed to SetLanguage as the
  // language number, so the two names must keep their order.
  ListBoxSelectLangPort.SetMultiSelect(false, false);
  ListBoxSelectLangPort.SetSorted(false);
}

// Link (which leaves the loader and closes the port) and PreferredPort go
// with the members; PortList is freed by FormDestroy when the application
// destroys the form.
TFormMj::~TFormMj() = default;

// Reached through the OnDestroy handler wired in ApplyDesign. After PortList is reset, nothing may
// call ScanSerialPorts or ShowPortStep, because both dereference it.
void TFormMj::FormDestroy(forms::Component* /*sender*/) {
  // Quit on the power-on step, or the program ended while an update was under way.
  engine_.CutShort();
  PortList.reset();
}

// Coordinates are in the client area of a 575 by 421 window. Every handler lambda captures this,
// so it is valid only while the form lives.
void TFormMj::ApplyDesign() {
  SetClientSize(575, 421);
  SetBorderStyle(forms::BorderStyle::Single);
  SetBorderIcons(forms::BorderIcons{.system_menu = false, .minimize = true, .maximize = false});
  SetPosition(forms::FormPosition::ScreenCenter);
  SetColor(forms::Color::ButtonFace);
  SetIcon("app_icon");
  OnDestroy = [this](forms::Component* sender) { FormDestroy(sender); };

  Image1.SetBounds(8, 8, 553, 57);
  Image1.SetCenter(true);
  Image1.SetProportional(true);
  Image1.SetPicture("logo_banner");

  LabelTitreEtape.SetBounds(8, 72, 561, 20);
  LabelTitreEtape.SetAlignment(forms::Alignment::Center);
  LabelTitreEtape.SetAutoSize(false);
  LabelTitreEtape.SetShrinkToFit(true);  // long device names make long titles
  LabelTitreEtape.SetFont(forms::FontSpec{.size = 12, .style = forms::kBold});

  // Text lines: fixed size; all but line 5 hidden until a screen shows them.
  struct Line {
    forms::Label& label;
    int top;
    int width;
    bool visible;
  };
  for (const Line& line : {Line{LabelLigne1, 112, 553, false}, Line{LabelLigne2, 152, 553, false},
                           Line{LabelLigne3, 184, 561, false}, Line{LabelLigne4, 216, 553, false},
                           Line{LabelLigne5, 248, 553, true}}) {
    line.label.SetBounds(8, line.top, line.width, 13);
    line.label.SetAutoSize(false);
    line.label.SetVisible(line.visible);
  }

  // The width of 362 set here is the value the constructor saves in ImageWidth.
  ImageConnectAppareilaPC.SetBounds(32, 144, 362, 193);
  ImageConnectAppareilaPC.SetTransparent(true);
  ImageConnectAppareilaPC.SetEnabled(false);
  ImageConnectAppareilaPC.SetPicture("connect_device_pc");

  LabelBarreProgression.SetBounds(8, 296, 553, 17);
  LabelBarreProgression.SetAutoSize(false);
  LabelBarreProgression.SetFontStyle(forms::kBold);
  LabelBarreProgression.SetVisible(false);

  // This 0 to 100 range is only a default; the power-on step resets the maximum to kPowerOnTicks.
  ProgressBarProgrammation.SetBounds(16, 320, 545, 33);
  ProgressBarProgrammation.SetMin(0);
  ProgressBarProgrammation.SetMax(100);
  ProgressBarProgrammation.SetStep(1);
  ProgressBarProgrammation.SetVisible(false);

  // Where the progress bar stands, which the result screen hides.
  LabelRelecture.SetBounds(8, 320, 553, 17);
  LabelRelecture.SetAutoSize(false);
  LabelRelecture.SetVisible(false);

  // This position and height are replaced by steps 1 and 5, which place the list against their own
  // instruction line.
  ListBoxSelectLangPort.SetBounds(408, 144, 153, 121);
  ListBoxSelectLangPort.SetItemHeight(13);
  ListBoxSelectLangPort.OnClick = [this](forms::Component* sender) {
    ListBoxSelectLangPortClick(sender);
  };

  ComboBoxLangueSel.SetBounds(656, 40, 145, 21);
  ComboBoxLangueSel.OnSelect = [this](forms::Component* sender) {
    ComboBoxLangueSelSelect(sender);
  };

  // Read-only and skipped by Tab, because the step counter is only displayed; ShowStepCounter
  // writes it.
  EditEtape.SetBounds(24, 384, 140, 21);
  EditEtape.SetReadOnly(true);
  EditEtape.SetTabStop(false);
  EditEtape.SetFontStyle(forms::kBold);
  EditEtape.SetColor(forms::Color::ButtonFace);

  ButtonAPropos.SetBounds(187, 382, 75, 25);
  ButtonAPropos.OnClick = [this](forms::Component* sender) { ButtonAProposClick(sender); };
  ButtonQuitter.SetBounds(299, 382, 75, 25);
  ButtonQuitter.SetHint(QuitHint, true);
  ButtonQuitter.OnClick = [this](forms::Component* sender) { ButtonQuitterClick(sender); };
  ButtonPrecedant.SetBounds(411, 382, 75, 25);
  ButtonPrecedant.OnClick = [this](forms::Component* sender) { ButtonPrecedantClick(sender); };
  ButtonSuivant.SetBounds(491, 382, 75, 25);
  ButtonSuivant.OnClick = [this](forms::Component* sender) { ButtonSuivantClick(sender); };

  // Tab order follows this list starting at 0. Quit, Previous and Next come first, so keyboard
  // users reach the buttons before the other controls.
  int order = 0;
  for (forms::Control* control : std::initializer_list<forms::Control*>{
           &ButtonQuitter, &ButtonPrecedant, &ButtonSuivant, &EditEtape, &ProgressBarProgrammation,
           &ButtonAPropos, &ComboBoxLangueSel, &ListBoxSelectLangPort}) {
    control->SetTabOrder(order++);
  }

  // Only the handler is wired here. The constructor enables the timer after Step is set and the
  // first screen is up.
  TimerGestionSerie.SetInterval(interval_ms::kPortScan);
  TimerGestionSerie.OnTimer = [this](forms::Component* sender) { TimerGestionSerieTimer(sender); };
}

// What a screen reader hears of the wizard on the Win32 backend: the
// WinEvents that NVDA and Narrator follow, taken with SetWinEventHook while a
// whole update runs on a simulated device (Next clicked through the steps,
// then another device that already holds the update, its box answered, and
// Exit). Each event is read at once through the accessible object it names,
// as a screen reader reads it. Checked at the end:
//   - at every step, the focus told on a shown, enabled control whose
//     description is the step's title and first line; the result so told
//     once on arrival at step 10;
//   - the focus never on a hidden or disabled control;
//   - the progress bar's value told on a new percentage each time, at most
//     four times a second, and at least nine percentages in the update;
//   - a label's text told no more often than every quarter second, the
//     device check's findings and step 7's instruction among what is told;
//   - the focus told once in the message box, and the wizard saying nothing
//     over it.
// Usage: win32_reader_events [--english] [--verbose]
// Exit status: the number of failed checks (0: all well).
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "forms/win32/wide_text.h"
#include "forms/win32/win32_backend.h"
#include "testkit/simulated_machine.h"
#include "tests/frontends/win32/win32_test_support.h"
#include "wizard/Tformmj.h"
#include "wizard/step_table.h"
#include "wizard/text_catalogue.h"

namespace {

using forms::win32::WideToCp1252;
using kst_test::OpenMessageBox;

constexpr DWORD kSettleMs = 400;         // lets the announcement be said before the next act
constexpr DWORD kStageLimitMs = 120000;  // the whole programming at 9600 fits well within
constexpr UINT kDriverPeriodMs = 50;
constexpr DWORD kPaceMs = 250;       // forms::ProgressPace and the labels' rest
constexpr DWORD kClockSlackMs = 20;  // the tick count's steps

// One event as heard: what it is, where, and what the object it names read
// at that moment.
struct Heard {
  DWORD event;
  HWND hwnd;
  int step;
  DWORD at_ms;
  bool usable;       // the control shown and enabled
  bool focused;      // the control has the focus still
  std::string text;  // focus and description: the description; value; name
};

std::string Read(HWND hwnd, LONG object_id, LONG child_id, DWORD event) {
  IAccessible* object = nullptr;
  VARIANT child;
  VariantInit(&child);
  if (FAILED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object_id),
                                       static_cast<DWORD>(child_id), &object, &child))) {
    return "";
  }
  BSTR text = nullptr;
  HRESULT result = E_FAIL;
  if (event == EVENT_OBJECT_VALUECHANGE) {
    result = object->get_accValue(child, &text);
  } else if (event == EVENT_OBJECT_NAMECHANGE) {
    result = object->get_accName(child, &text);
  } else {
    result = object->get_accDescription(child, &text);
  }
  std::string read;
  if (result == S_OK && text != nullptr)
    read = WideToCp1252(std::wstring(text, SysStringLen(text)));
  SysFreeString(text);
  VariantClear(&child);
  object->Release();
  return read;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct Stage {
  std::function<bool()> ready;
  std::function<void()> act;
};

class Listener {
 public:
  Listener(forms::win32::Win32Backend& backend, int language, bool verbose)
      : backend_(backend), language_(language), verbose_(verbose) {
    BuildStages();
  }

  void Start() {
    current_ = this;
    hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnEvent, GetCurrentProcessId(), 0,
                            WINEVENT_OUTOFCONTEXT);
    if (hook_ == nullptr) Fail("SetWinEventHook failed");
    timer_ = SetTimer(nullptr, 0, kDriverPeriodMs,
                      [](HWND, UINT, UINT_PTR, DWORD) { current_->Tick(); });
    stage_started_ = GetTickCount();
  }

  int Finish() {
    KillTimer(nullptr, timer_);
    if (hook_ != nullptr) UnhookWinEvent(hook_);
    current_ = nullptr;
    if (stage_ < stages_.size()) Fail("the walk stopped at stage " + std::to_string(stage_));
    CheckSteps();
    CheckFocus();
    CheckProgress();
    CheckLabels();
    CheckBoxes();
    if (verbose_ || failures_ > 0) Dump();
    std::cout << (failures_ == 0
                      ? "reader events: all heard as they should be\n"
                      : "reader events: FAILED, " + std::to_string(failures_) + " problems\n");
    return failures_;
  }

 private:
  HWND Native(const forms::Component& component) const { return backend_.NativeWindow(component); }
  void Fail(const std::string& what) {
    std::cout << what << "\n";
    ++failures_;
  }
  void Check(bool holds, const std::string& what) {
    if (!holds) Fail(what);
  }

  static void CALLBACK OnEvent(HWINEVENTHOOK /*hook*/, DWORD event, HWND hwnd, LONG object_id,
                               LONG child_id, DWORD /*thread*/, DWORD at_ms) {
    if (current_ != nullptr) current_->Hear(event, hwnd, object_id, child_id, at_ms);
  }

  void Hear(DWORD event, HWND hwnd, LONG object_id, LONG child_id, DWORD at_ms) {
    // Nothing of the wizard is read once the walk is over: it goes with the program.
    if (FormMj == nullptr || hwnd == nullptr || stage_ >= stages_.size()) return;
    const int step = FormMj->Step;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (event == EVENT_OBJECT_FOCUS && root == OpenMessageBox()) {
      boxes_.push_back({event, root, step, at_ms, true, true, kst_test::WindowText(root)});
      return;
    }
    if (root != Native(*FormMj) || root == hwnd || object_id != OBJID_CLIENT) return;
    switch (event) {
      case EVENT_OBJECT_FOCUS:
      case EVENT_OBJECT_DESCRIPTIONCHANGE:
      case EVENT_OBJECT_VALUECHANGE:
      case EVENT_OBJECT_NAMECHANGE:
        heard_.push_back({event, hwnd, step, at_ms,
                          IsWindowVisible(hwnd) != 0 && IsWindowEnabled(hwnd) != 0,
                          GetFocus() == hwnd, Read(hwnd, object_id, child_id, event)});
        break;
      default:
        break;
    }
    // What the window says while a box is up, the box's own text aside.
    if (OpenMessageBox() != nullptr && event == EVENT_OBJECT_DESCRIPTIONCHANGE)
      Fail("the wizard says \"" + heard_.back().text + "\" over a message box");
  }

  // The title and first line each step is to be announced by, as the
  // wizard shows them when the step has settled; the bar's window.
  void NoteStep() {
    bar_ = Native(FormMj->ProgressBarProgrammation);
    const int step = FormMj->Step;
    if (step < 1 || step > step::kCount || !titles_[step].empty()) return;
    titles_[step] = Trimmed(FormMj->LabelTitreEtape.Caption());
    if (step == step::kPowerOn) instruction_ = FormMj->LabelLigne1.Caption();
    if (step == step::kResult) result_line_ = FormMj->LabelBarreProgression.Caption();
  }

  void Tick() {
    if (busy_ || stage_ >= stages_.size() || FormMj == nullptr) return;
    busy_ = true;
    const DWORD now = GetTickCount();
    NoteStep();
    if (HWND focus = GetFocus();
        IsChild(Native(*FormMj), focus) && (!IsWindowVisible(focus) || !IsWindowEnabled(focus))) {
      Fail("step " + std::to_string(FormMj->Step) + ": the focus rests on a " +
           (IsWindowVisible(focus) ? "disabled" : "hidden") + " control");
    }
    Stage& stage = stages_[stage_];
    if (!stage.ready()) {
      ready_since_ = 0;
      if (now - stage_started_ > kStageLimitMs) {
        Fail("timed out at stage " + std::to_string(stage_));
        stage_ = stages_.size() + 1;
        FormMj->Close();
      }
    } else if (ready_since_ == 0) {
      ready_since_ = now;
    } else if (now - ready_since_ >= kSettleMs) {
      if (stage.act) stage.act();
      ++stage_;
      ready_since_ = 0;
      stage_started_ = now;
    }
    busy_ = false;
  }

  void Click(const forms::Button& button) { PostMessageW(Native(button), BM_CLICK, 0, 0); }
  void AnswerBox(int button) {
    if (HWND box = OpenMessageBox()) PostMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0);
  }

  void BuildStages() {
    const auto step = [](int n) { return [n] { return FormMj != nullptr && FormMj->Step == n; }; };
    const auto next = [this] { Click(FormMj->ButtonSuivant); };
    stages_ = {
        {[] { return FormMj != nullptr && FormMj->Visible(); },
         [this] {
           if (language_ == 1) {
             HWND list = Native(FormMj->ListBoxSelectLangPort);
             SendMessageW(list, LB_SETCURSEL, 1, 0);
             PostMessageW(GetParent(list), WM_COMMAND,
                          MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(list));
           }
         }},
        {[this] { return FormMj->Language == language_; }, next},
        {step(step::kWelcome), next},
        {step(step::kPreparation), next},
        {step(step::kPcConnection), next},
        {[] {
           return FormMj->Step == step::kPort && FormMj->ListBoxSelectLangPort.ItemIndex() >= 0;
         },
         next},
        {step(step::kLaunch), next},
        // The power-on wait, the device check and the programming pass by themselves.
        {[] { return FormMj->Step == step::kResult && !FormMj->TimerGestionSerie.Enabled(); },
         [this] { Click(FormMj->ButtonPrecedant); }},  // Yes: another device
        {step(step::kLaunch), next},
        // The same device: it already has the update.
        {[] { return OpenMessageBox() != nullptr; }, [this] { AnswerBox(IDYES); }},
        {[] { return FormMj->Step == step::kLaunch && OpenMessageBox() == nullptr; },
         [this] { Click(FormMj->ButtonQuitter); }},
    };
  }

  void CheckSteps() {
    for (int step = step::kLanguage; step <= step::kCount; ++step) {
      const std::string& title = titles_[step];
      int told = 0;
      for (const Heard& heard : heard_) {
        if (heard.event == EVENT_OBJECT_FOCUS && heard.step == step && heard.usable &&
            heard.focused && !title.empty() && heard.text.starts_with(title))
          ++told;
      }
      Check(told > 0, "step " + std::to_string(step) + ": no focus told with \"" + title + "\"");
    }
    // The result on arrival, once: title and the line under it.
    int result = 0;
    for (const Heard& heard : heard_) {
      if (heard.event == EVENT_OBJECT_DESCRIPTIONCHANGE && heard.step == step::kResult) {
        ++result;
        Check(heard.text.find(result_line_) != std::string::npos &&
                  heard.text.starts_with(titles_[step::kResult]),
              "the result told as \"" + heard.text + "\"");
      }
    }
    Check(result == 1, "the result told " + std::to_string(result) + " times");
  }

  // The events come after the fact, as to a screen reader in a process of
  // its own: one for a control that has lost the focus since is passed over.
  void CheckFocus() {
    for (const Heard& heard : heard_) {
      if (heard.event == EVENT_OBJECT_FOCUS && heard.focused && !heard.usable)
        Fail("step " + std::to_string(heard.step) + ": focus told on a hidden or disabled control");
    }
  }

  void CheckProgress() {
    std::set<std::string> values;
    const Heard* last = nullptr;
    for (const Heard& heard : heard_) {
      if (heard.event != EVENT_OBJECT_VALUECHANGE || heard.hwnd != bar_) continue;
      if (heard.step == step::kProgramming) values.insert(heard.text);
      if (last != nullptr) {
        Check(heard.at_ms - last->at_ms + kClockSlackMs >= kPaceMs,
              "progress told " + std::to_string(heard.at_ms - last->at_ms) + " ms after the last");
        Check(heard.text != last->text, "progress told twice at " + heard.text);
      }
      Check(heard.text.ends_with(" %"), "progress read as \"" + heard.text + "\"");
      last = &heard;
    }
    Check(values.size() >= 9,
          "only " + std::to_string(values.size()) + " percentages told during the programming");
  }

  void CheckLabels() {
    std::vector<const Heard*> last_on;  // the last name told, per label
    bool instruction = false;
    std::set<std::string> findings;
    for (const Heard& heard : heard_) {
      if (heard.event != EVENT_OBJECT_NAMECHANGE) continue;
      const auto before = std::find_if(last_on.begin(), last_on.end(),
                                       [&heard](const Heard* h) { return h->hwnd == heard.hwnd; });
      if (before != last_on.end()) {
        Check(heard.at_ms - (*before)->at_ms + kClockSlackMs >= kPaceMs,
              "a label told again after " + std::to_string(heard.at_ms - (*before)->at_ms) +
                  " ms: \"" + heard.text + "\"");
        *before = &heard;
      } else {
        last_on.push_back(&heard);
      }
      if (heard.step == step::kPowerOn && heard.text == instruction_) instruction = true;
      if (heard.step == step::kDeviceCheck) findings.insert(heard.text);
    }
    Check(instruction, "step 7's \"" + instruction_ + "\" never told");
    const std::string finding = CheckModelCorrect[language_];
    Check(findings.count(finding) == 1, "the device check's \"" + finding + "\" never told");
  }

  // One box opens in the walk: a screen reader follows the focus into it
  // once, and the wizard says nothing over it (checked as heard).
  void CheckBoxes() {
    Check(boxes_.size() == 1, "the focus told " + std::to_string(boxes_.size()) +
                                  " times in the walk's one message box");
  }

  void Dump() const {
    for (const Heard& heard : heard_) {
      const char* what = heard.event == EVENT_OBJECT_FOCUS               ? "focus"
                         : heard.event == EVENT_OBJECT_DESCRIPTIONCHANGE ? "description"
                         : heard.event == EVENT_OBJECT_VALUECHANGE       ? "value"
                                                                         : "name";
      std::printf("%7lu step %2d %-11s %s\n", static_cast<unsigned long>(heard.at_ms), heard.step,
                  what, heard.text.c_str());
    }
    for (const Heard& box : boxes_) {
      std::printf("%7lu step %2d box focus   %s\n", static_cast<unsigned long>(box.at_ms), box.step,
                  box.text.c_str());
    }
  }

  static inline Listener* current_ = nullptr;  // the hook's and timer's procedures have no data

  forms::win32::Win32Backend& backend_;
  int language_;  // 0 French, 1 English
  bool verbose_;
  std::vector<Stage> stages_;
  std::size_t stage_ = 0;
  bool busy_ = false;
  DWORD ready_since_ = 0;
  DWORD stage_started_ = 0;
  UINT_PTR timer_ = 0;
  HWINEVENTHOOK hook_ = nullptr;
  HWND bar_ = nullptr;
  std::vector<Heard> heard_;
  std::vector<Heard> boxes_;
  std::string titles_[step::kCount + 1];
  std::string instruction_;
  std::string result_line_;
  int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  bool english = false;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    english = english || std::string(argv[i]) == "--english";
    verbose = verbose || std::string(argv[i]) == "--verbose";
  }
  kst_test::SimulatedMachine machine;
  machine.AddDeviceOnAdapter();
  forms::win32::Win32Backend backend(GetModuleHandleW(nullptr));
  Listener listener(backend, english ? 1 : 0, verbose);
  listener.Start();
  RunProgram(backend, machine.services);
  return listener.Finish();
}

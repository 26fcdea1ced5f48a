#pragma once
// What a program adds to a backend's run: acting for the user where its
// command line says so, and following how the run goes. A backend that
// takes a driver calls it from its loop; the driver acts through the
// backend's UserActions, as the user would.

#include <cstdint>

#include "forms/button.h"
#include "forms/form.h"
#include "forms/list_box.h"
#include "forms/message_dlg.h"

namespace forms {

// The user's actions as a backend carries them out; each acts only on a
// visible, enabled control and says whether it did.
class UserActions {
 public:
  virtual ~UserActions() = default;
  virtual bool Click(Button& button) = 0;
  virtual bool SelectItem(ListBox& list, int index) = 0;
};

class Driver {
 public:
  virtual ~Driver() = default;

  // The main form waits for events: act on it as the user would. True
  // while the driver is acting or waiting to act, so that the run is not
  // ended for lack of input.
  virtual bool Act(Form& form, UserActions& user) = 0;
  // A new screen of the main form has just been shown (from backends that
  // show it screen by screen, as the terminal does).
  virtual void Shown(Form& form) = 0;
  // A message box was answered, by the user or by the backend.
  virtual void Answered(const DialogRequest& request, ModalResult answer) = 0;
  // No more input will come: whether the main form may be closed now
  // without cutting short work that goes on by itself.
  virtual bool MayClose(Form& form) = 0;
  // The language of the backend's own words about form (the terminal's
  // progress line), as it is now: platform::kFrench or kEnglish.
  virtual std::int32_t WordsLanguage(const Form& form) const = 0;
};

}  // namespace forms

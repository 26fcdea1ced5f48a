/*
 * Owns an application's forms, shows the first adopted one and hands control to the backend's
 * loop. Exceptions thrown by handlers become error dialogs.
 */
#include "forms/application.h"

#include <exception>

namespace forms {

Application::~Application() {
  // Forms are destroyed newest first: OnDestroy, then detach from the backend, then
  // clear_reference before the form is freed, so no outside pointer outlives it.
  while (!forms_.empty()) {
    OwnedForm owned = std::move(forms_.back());
    forms_.pop_back();
    if (owned.form->OnDestroy) owned.form->OnDestroy(owned.form.get());
    backend_.DetachForm(*owned.form);
    owned.clear_reference();
    owned.form.reset();
  }
}

void Application::Adopt(std::unique_ptr<Form> form, std::function<void()> clear_reference) {
  // The first form adopted becomes the main form; with no form adopted, Run returns at once.
  if (main_form_ == nullptr) main_form_ = form.get();
  backend_.AttachForm(*form);
  forms_.push_back(OwnedForm{std::move(form), std::move(clear_reference)});
}

void Application::Run() {
  if (main_form_ == nullptr) return;
  main_form_->Show();
  backend_.RunLoop(*this);
}

void Application::ShowException(const std::string& message) {
  DialogRequest request;
  request.caption = title_;
  request.text = message;
  request.kind = MsgDlgType::Error;
  request.buttons = MsgDlgButtons::Ok;
  request.button_labels = DialogButtons(dialog_texts_, MsgDlgButtons::Ok);
  request.application_error = true;
  backend_.ShowDialog(request);
}

bool PostMessage(Form& form, unsigned msg, std::uintptr_t w_param, std::intptr_t l_param) {
  Message message;
  message.Msg = msg;
  message.WParam = w_param;
  message.LParam = l_param;
  return form.App().GetBackend().Post(form, message);
}

void Application::RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error.what());
  } catch (...) {
    // Exceptions not derived from std::exception show an empty message.
    ShowException("");
  }
}

}  // namespace forms

/*
 * Runs forms without a display. AttachForm gives timers peers that use the shared EventQueue, and
 * that queue reads its time from the manual clock. RunUntil drains every ready event, then
 * advances the clock to the next tick, never past its limit. Message boxes, modal forms and the
 * main loop are played by the test's queued answers and handlers, and each dialog is recorded with
 * its answer.
 */
#include "forms/headless/headless_backend.h"

#include <memory>

#include "forms/queued_timer_peer.h"
#include "forms/timer.h"

namespace forms {
namespace {

bool Usable(const Control& control) {
  const Form* owner = control.Owner();
  // A control on a hidden owner form is unusable even when it is itself visible.
  return control.Visible() && control.Enabled() && (owner == nullptr || owner->Visible());
}

}  // namespace

HeadlessBackend::HeadlessBackend(platform::ManualClock& clock)
    : clock_(clock), queue_([&clock] { return clock.Now(); }) {}

void HeadlessBackend::AttachForm(Form& form) {
  for (Component* component : form.Components()) {
    // Only timers get a peer here.
    if (auto* timer = dynamic_cast<Timer*>(component)) {
      timer->SetPeer(std::make_unique<QueuedTimerPeer>(queue_, *timer));
    }
  }
}

void HeadlessBackend::DetachForm(Form& form) {
  queue_.ForgetForm(form);
}

void HeadlessBackend::DispatchReady() {
  while (queue_.DispatchOne()) {
  }
}

void HeadlessBackend::RunFor(std::uint32_t ms) {
  RunUntil([] { return false; }, ms);
}

bool HeadlessBackend::RunUntil(const std::function<bool()>& done, std::uint32_t limit_ms) {
  const std::uint32_t start = clock_.Now();
  for (;;) {
    while (queue_.DispatchOne()) {
      // done is checked after each event, so a run stops on the event that satisfied it.
      if (done()) return true;
    }
    if (done()) return true;
    // Handlers may have let time pass (busy waits on the clock).
    const std::uint32_t spent = clock_.Now() - start;
    if (spent >= limit_ms) return false;
    const std::uint32_t left = limit_ms - spent;
    const std::optional<std::uint32_t> next = queue_.TimeToNextTick();
    // When no tick falls within the limit, the clock jumps to the limit. For example, with limit
    // 500, 120 spent and the next tick in 1000, it advances 380 and returns done().
    if (!next || *next > left) {
      clock_.Advance(left);
      return done();
    }
    // Advancing exactly to the next tick makes that tick ready for the next drain.
    clock_.Advance(*next);
  }
}

void HeadlessBackend::RunLoop(Application& application) {
  // Inside the loop a failing handler is reported and the loop goes on.
  queue_.SetErrorReporter(
      [&application](const std::string& message) { application.ShowException(message); });
  // The reporter is cleared however RunLoop is left, including by an exception from the loop
  // handler.
  struct ReporterReset {
    EventQueue& queue;
    ~ReporterReset() { queue.SetErrorReporter(nullptr); }
  } reset{queue_};
  DispatchReady();
  // One drain, then the loop handler; the loop is over when the handler returns.
  if (loop_handler_ && !application.Terminated()) loop_handler_();
}

void HeadlessBackend::RunModal(Form& form) {
  modal_forms_.push_back(form.Name());
  if (modal_handler_) modal_handler_(form);
  if (form.GetModalResult() == ModalResult::None) form.Close();
}

ModalResult HeadlessBackend::ShowDialog(const DialogRequest& request) {
  ModalResult answer;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else if (dialog_handler_) {
    answer = dialog_handler_(request);
  } else {
    // With no queued answer and no handler: No for Yes/No, Ok otherwise.
    answer = request.buttons == MsgDlgButtons::YesNo ? ModalResult::No : ModalResult::Ok;
  }
  dialogs_.push_back(DialogRecord{request, answer});
  return answer;
}

bool HeadlessBackend::Post(Form& form, const Message& message) {
  queue_.Post(form, message);
  return true;
}

int HeadlessBackend::TextWidth(const std::string& text, const FontSpec& font) {
  // For a bold font 13 pixels high: (13 + 1) / 2 + 1 = 8 pixels a byte.
  const int per_byte = (FontHeightPixels(font.size) + 1) / 2 + (font.style.bold ? 1 : 0);
  return static_cast<int>(text.size()) * per_byte;
}

int HeadlessBackend::OuterWidth(int client_width, BorderStyle /*border*/) {
  return client_width + 2 * kFrameWidth;
}

bool HeadlessBackend::Click(Button& button) {
  if (!Usable(button)) return false;
  button.Click();
  return true;
}

bool HeadlessBackend::Click(Label& label) {
  if (!Usable(label)) return false;
  label.Click();
  return true;
}

bool HeadlessBackend::ClickItem(ListBox& list, int index) {
  if (!Usable(list) || index < 0 || index >= list.Items().Count()) return false;
  list.SetItemIndex(index);
  list.Click();
  return true;
}

bool HeadlessBackend::PressEnter(Form& form) {
  for (Component* component : form.Components()) {
    auto* button = dynamic_cast<Button*>(component);
    // The first usable default button in component order is clicked.
    if (button != nullptr && button->Default() && Usable(*button)) {
      button->Click();
      return true;
    }
  }
  return false;
}

}  // namespace forms

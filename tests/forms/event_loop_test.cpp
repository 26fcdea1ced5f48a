// Scheduling of posted messages and timer ticks, and the modal loops, as
// the headless backend runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/headless/headless_backend.h"
#include "forms/message_dlg.h"
#include "forms/timer.h"
#include "platform/virtual_clock.h"

namespace forms {
namespace {

// A form that logs every message dispatched to it and every tick of its timer, each stamped with
// the virtual clock's time. The timer starts disabled, so each test sets the interval first.
class LoggingForm : public Form {
 public:
  LoggingForm(Application& app, std::vector<std::string>& log)
      : Form(app, "LoggingForm"), timer(this, "Timer"), log_(log) {
    timer.SetEnabled(false);
    timer.OnTimer = [this](Component*) { log_.push_back("tick@" + Now()); };
  }
  void Dispatch(Message& message) override {
    log_.push_back("msg" + std::to_string(message.Msg) + "/" + std::to_string(message.WParam) +
                   "@" + Now());
  }
  std::string Now() const {
    // The form must run on a HeadlessBackend; otherwise the cast to a reference throws
    // std::bad_cast.
    return std::to_string(dynamic_cast<HeadlessBackend&>(App().GetBackend()).Clock().Now());
  }

  Timer timer;

 private:
  std::vector<std::string>& log_;
};

struct Fixture {
  // form is declared last, so clock, backend, app, log and form_ref are all built before
  // CreateForm runs in this initializer.
  Fixture() : form(app.CreateForm(form_ref, log)) {
    // These replace the dialog captions and button labels. The tests find "Fault" as the Error
    // caption, "Notice" for Information, "Fine" on Ok, and "&Aye" and "&Nay" for Yes and No.
    app.SetDialogTexts({"Fault", "Notice", "Fine", "&Aye", "&Nay"});
  }
  // The clock starts at 1000, so the logged times count from there.
  platform::VirtualClock clock{1000};
  HeadlessBackend backend{clock};
  Application app{backend};
  std::vector<std::string> log;
  LoggingForm* form_ref = nullptr;
  LoggingForm& form;
};

TEST(EventLoopTest, PostedMessageGoesBeforeADueTick) {
  Fixture f;
  f.form.timer.OnTimer = [&f](Component*) {
    f.log.push_back("tick@" + f.form.Now());
    if (f.log.size() == 1) PostMessage(f.form, 1030, 7);
  };
  f.form.timer.SetInterval(100);
  f.form.timer.SetEnabled(true);
  // The call logs tick@1000 and posts the message. After the 100 ms advance, both the message and
  // the timer's tick are due at 1100, and the message is dispatched first.
  f.form.timer.OnTimer(nullptr);  // stands for a handler that ran long: the next tick is due
  f.clock.Advance(100);
  f.backend.RunFor(0);
  EXPECT_EQ(f.log, (std::vector<std::string>{"tick@1000", "msg1030/7@1100", "tick@1100"}));
}

TEST(EventLoopTest, TimerKeepsItsRateAndFoldsMissedTicks) {
  Fixture f;
  int ticks = 0;
  f.form.timer.OnTimer = [&](Component*) {
    f.log.push_back("tick@" + f.form.Now());
    // The second tick's handler runs for 350 ms: three due times go by.
    if (++ticks == 2) f.clock.Advance(350);
  };
  f.form.timer.SetInterval(100);
  f.form.timer.SetEnabled(true);
  // The run ends at 1600 in absolute time, even though the handler moved the clock on 350 ms in
  // the middle.
  f.backend.RunFor(600);
  // Once late at 1550 (due 1500), then back on the 100 ms grid, no burst.
  EXPECT_EQ(f.log, (std::vector<std::string>{"tick@1100", "tick@1200", "tick@1550", "tick@1600"}));
}

TEST(EventLoopTest, ChangingIntervalOrEnabledRestartsTheCountdown) {
  Fixture f;
  f.form.timer.SetInterval(1000);
  f.form.timer.SetEnabled(true);
  // At 900 ms into a 1000 ms interval there is no tick yet. The new interval counts from the
  // moment it is set.
  f.backend.RunFor(900);
  f.form.timer.SetInterval(200);  // now 1900: due at 2100
  f.backend.RunFor(250);
  // Disabling at 2150 drops the tick due at 2300, and nothing is logged while the timer is off.
  f.form.timer.SetEnabled(false);
  f.backend.RunFor(1000);
  f.form.timer.SetEnabled(true);  // now 3150: due at 3350
  f.backend.RunFor(200);
  EXPECT_EQ(f.log, (std::vector<std::string>{"tick@2100", "tick@3350"}));
}

TEST(EventLoopTest, ClockWrapDoesNotStopTimers) {
  Fixture f;
  // Now is 0xFFFFFFFF - 50. The first due time, 100 ms on, wraps to 49, so due times must be
  // compared modulo 2^32, not as plain numbers.
  f.clock.Advance(0xFFFFFFFFU - 1000 - 50);  // 50 ms before the counter wraps
  f.form.timer.SetInterval(100);
  f.form.timer.SetEnabled(true);
  f.backend.RunFor(250);
  EXPECT_EQ(f.log, (std::vector<std::string>{"tick@49", "tick@149"}));
}

TEST(EventLoopTest, TicksAndMessagesGoOnWhileAMessageBoxIsOpen) {
  Fixture f;
  f.form.timer.SetInterval(200);
  f.form.timer.SetEnabled(true);
  // The dialog handler stands in for the user while the box is open. Running time inside it shows
  // that the modal loop still dispatches the message posted at 1000, then the ticks at 1200 and
  // 1400 within the 450 ms.
  f.backend.SetDialogHandler([&f](const DialogRequest& request) {
    EXPECT_EQ(request.caption, "Fault");
    PostMessage(f.form, 1025, 1);
    f.backend.RunFor(450);
    return ModalResult::Yes;
  });
  EXPECT_EQ(MessageDlg(f.app, "text", MsgDlgType::Error, MsgDlgButtons::YesNo), ModalResult::Yes);
  EXPECT_EQ(f.log, (std::vector<std::string>{"msg1025/1@1000", "tick@1200", "tick@1400"}));
  ASSERT_EQ(f.backend.Dialogs().size(), 1U);
  // The Yes and No labels come from SetDialogTexts, each paired with the result it gives.
  EXPECT_EQ(f.backend.Dialogs()[0].request.button_labels,
            (std::vector<std::pair<std::string, ModalResult>>{{"&Aye", ModalResult::Yes},
                                                              {"&Nay", ModalResult::No}}));
}

TEST(EventLoopTest, MessageBoxesTakeQueuedAnswersThenCloseAsNoOrOk) {
  Fixture f;
  // Only one answer is queued, so only the first box takes Yes. Later boxes with no answer close
  // as No for YesNo and as Ok for Ok.
  f.backend.QueueAnswer(ModalResult::Yes);
  EXPECT_EQ(MessageDlg(f.app, "1", MsgDlgType::Information, MsgDlgButtons::YesNo),
            ModalResult::Yes);
  EXPECT_EQ(MessageDlg(f.app, "2", MsgDlgType::Information, MsgDlgButtons::YesNo), ModalResult::No);
  EXPECT_EQ(MessageDlg(f.app, "3", MsgDlgType::Information, MsgDlgButtons::Ok), ModalResult::Ok);
  EXPECT_EQ(f.backend.Dialogs()[2].request.caption, "Notice");
  EXPECT_EQ(f.backend.Dialogs()[2].request.button_labels.at(0).first, "Fine");
}

TEST(EventLoopTest, RunUntilStopsWhenDoneOrAtTheLimit) {
  Fixture f;
  f.form.timer.SetInterval(100);
  f.form.timer.SetEnabled(true);
  // The ticks come at 1100, 1200 and 1300. RunUntil stops at the third and returns true. With a
  // condition that never holds, it runs the full 250 ms to 1550 and returns false.
  EXPECT_TRUE(f.backend.RunUntil([&f] { return f.log.size() == 3; }, 1000));
  EXPECT_EQ(f.clock.Now(), 1300U);
  EXPECT_FALSE(f.backend.RunUntil([] { return false; }, 250));
  EXPECT_EQ(f.clock.Now(), 1550U);
}

TEST(EventLoopTest, DestroyedFormsAndTimersLeaveNothingBehind) {
  platform::VirtualClock clock;
  HeadlessBackend backend(clock);
  std::vector<std::string> log;
  {
    LoggingForm* form = nullptr;  // before the application, which clears it as it ends
    Application app(backend);
    app.CreateForm(form, log);
    // The enabled timer and the posted message belong to the form. Once the application has
    // destroyed it, 5000 ms of running logs nothing, so neither was left queued.
    form->timer.SetEnabled(true);
    PostMessage(*form, 1030, 0);
  }
  backend.RunFor(5000);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace forms

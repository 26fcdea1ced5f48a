/*
 * Tests of Application as the owner of forms. CreateForm builds a form, passes its extra arguments
 * to the form's constructor and stores the new pointer in the caller's reference; the first form
 * created is the main form. When the application is destroyed it destroys its forms newest first
 * and sets those references to null, so the pointers must be declared before the application. Run
 * shows the main form, hands each pass of its loop to the headless backend's loop handler and ends
 * once the main form closes. An exception from an event handler is shown in a box captioned with
 * the application title, and the loop goes on.
 */
#include "forms/application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "forms/headless/headless_backend.h"
#include "forms/timer.h"
#include "platform/virtual_clock.h"

namespace forms {
namespace {

// Logs its own destruction through OnDestroy, so a test can see the order in which forms are torn
// down.
class NamedForm : public Form {
 public:
  NamedForm(Application& app, std::string name, std::vector<std::string>& log)
      : Form(app, std::move(name)), log_(log) {
    OnDestroy = [this](Component*) { log_.push_back("destroy " + Name()); };
  }

 private:
  // A reference to a log that must outlive the form.
  std::vector<std::string>& log_;
};

TEST(ApplicationTest, OwnsFormsAndDestroysTheLastCreatedFirst) {
  platform::VirtualClock clock;
  HeadlessBackend backend(clock);
  std::vector<std::string> log;
  NamedForm* main = nullptr;
  NamedForm* other = nullptr;
  {
    Application app(backend);
    app.CreateForm(main, "main", log);
    app.CreateForm(other, "other", log);
    EXPECT_EQ(app.MainForm(), main);
    EXPECT_EQ(other->Name(), "other");
  }
  // Reverse order of creation: other, made second, goes first.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy other", "destroy main"}));
  EXPECT_EQ(main, nullptr);
  EXPECT_EQ(other, nullptr);
}

TEST(ApplicationTest, RunShowsTheMainFormAndEndsWhenItCloses) {
  platform::VirtualClock clock;
  HeadlessBackend backend(clock);
  std::vector<std::string> log;
  // Declared before the application, which clears them as it ends.
  NamedForm* main = nullptr;
  NamedForm* box = nullptr;
  Application app(backend);
  app.CreateForm(main, "main", log);
  app.CreateForm(box, "box", log);
  // The modal handler closes every modal form at once, so ShowModal returns without a user. A form
  // closed without a result set gives Cancel.
  backend.SetModalHandler([](Form& form) { form.Close(); });
  backend.SetLoopHandler([&] {
    EXPECT_TRUE(main->Visible());
    EXPECT_EQ(box->ShowModal(), ModalResult::Cancel);  // closed: Cancel
    EXPECT_FALSE(box->Visible());
    EXPECT_FALSE(app.Terminated());
    // Closing the main form is what ends Run and sets Terminated.
    main->Close();
  });
  app.Run();
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(main->Visible());
  EXPECT_EQ(backend.ModalForms(), (std::vector<std::string>{"box"}));
}

TEST(ApplicationTest, ReportsAFailingHandlerAndGoesOnWithTheLoop) {
  platform::VirtualClock clock;
  HeadlessBackend backend(clock);
  std::vector<std::string> log;
  NamedForm* main = nullptr;  // before the application, which clears it as it ends
  Application app(backend);
  app.SetTitle("Title");
  app.CreateForm(main, "main", log);
  Timer timer(main, "Timer");
  backend.AttachForm(*main);
  int ticks = 0;
  timer.OnTimer = [&ticks](Component*) {
    if (++ticks == 1) throw std::runtime_error("first tick failed");
  };
  // The loop's single pass lets 2000 ms of virtual time run, and two ticks fall within it. The
  // first throws; its message is boxed and the second tick still runs.
  backend.SetLoopHandler([&] { backend.RunFor(2000); });
  app.Run();
  EXPECT_EQ(ticks, 2);
  ASSERT_EQ(backend.Dialogs().size(), 1U);
  EXPECT_EQ(backend.Dialogs()[0].request.caption, "Title");
  EXPECT_EQ(backend.Dialogs()[0].request.text, "first tick failed");
}

TEST(ApplicationTest, HeadlessGeometryFollowsItsDocumentedRule) {
  platform::VirtualClock clock;
  HeadlessBackend backend(clock);
  // Headless widths: 6 pixels a character at the default font (24 for four), 9 at size 12 bold
  // (36), and a single border adds 16 to the width (575 gives 591).
  EXPECT_EQ(backend.TextWidth("abcd", FontSpec{}), 24);
  EXPECT_EQ(backend.TextWidth("abcd", FontSpec{.size = 12, .style = kBold}), 36);
  EXPECT_EQ(backend.OuterWidth(575, BorderStyle::Single), 591);
}

}  // namespace
}  // namespace forms

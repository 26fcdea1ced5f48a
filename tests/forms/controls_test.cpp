/*
 * Tests of the controls on a bare form of the headless backend. Each setter tells the control's
 * peer which Property it changed, and Recorder logs these in order; a control joins the Components
 * of the form passed to its constructor. A ProgressBar keeps its position within [Min, Max], a
 * list keeps its ItemIndex within its items, and the headless user can click or press Enter only
 * on controls that are visible and enabled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "forms/application.h"
#include "forms/combo_box.h"
#include "forms/headless/headless_backend.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/progress_bar.h"
#include "platform/virtual_clock.h"

namespace forms {
namespace {

// A peer that keeps each Property it is told of, in the order told, in place of a real backend
// widget.
class Recorder final : public ComponentPeer {
 public:
  explicit Recorder(std::vector<Property>& log) : log_(log) {}
  void Changed(Property property) override { log_.push_back(property); }

 private:
  std::vector<Property>& log_;
};

// Members are built in declaration order: the backend needs the clock, the application needs the
// backend, and the form needs the application. They are destroyed in reverse.
struct Fixture {
  platform::VirtualClock clock;
  HeadlessBackend backend{clock};
  Application app{backend};
  Form form{app, "Form"};
};

TEST(ControlsTest, PeerHearsOfEveryPropertyChange) {
  Fixture f;
  Label label(&f.form, "Label");
  std::vector<Property> log;
  label.SetPeer(std::make_unique<Recorder>(log));
  label.SetCaption("a");
  label.SetVisible(false);
  // A change of style is reported as Font, and SetLeft below as Bounds.
  label.SetFontStyle(kBold);
  label.SetLeft(3);
  label.SetAlignment(Alignment::Center);
  EXPECT_EQ(log, (std::vector<Property>{Property::Caption, Property::Visible, Property::Font,
                                        Property::Bounds, Property::Alignment}));
  EXPECT_EQ(label.Font().style, kBold);
  // Setting only the style leaves the default size of 8.
  EXPECT_EQ(label.Font().size, 8);
  EXPECT_EQ(f.form.Components(), (std::vector<Component*>{&label}));
}

TEST(ControlsTest, ProgressBarHoldsItsPositionWithinTheRange) {
  Fixture f;
  ProgressBar bar(&f.form, "Bar");
  bar.SetMax(20);
  // 25 lies above Max 20 and is held at 20; the -1 below is held at Min 0.
  bar.SetPosition(25);
  EXPECT_EQ(bar.Position(), 20);
  bar.SetPosition(-1);
  EXPECT_EQ(bar.Position(), 0);
  bar.SetPosition(15);
  // Lowering Max below the position 15 pulls the position down to 10.
  bar.SetMax(10);
  EXPECT_EQ(bar.Position(), 10);
  bar.SetMin(12);  // drags the maximum and the position along
  EXPECT_EQ(bar.Max(), 12);
  EXPECT_EQ(bar.Position(), 12);
  bar.SetMin(0);
  bar.SetMax(3);
  bar.SetStep(2);
  // Steps of 2 from 0 give 2, then 4, which is held at Max 3.
  bar.StepIt();
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 3);
}

TEST(ControlsTest, ListSelectionStaysWithinTheItems) {
  Fixture f;
  ListBox list(&f.form, "List");
  list.AddItem("b");
  list.AddItem("a");
  list.SetItemIndex(1);
  EXPECT_EQ(list.ItemIndex(), 1);
  // Index 2 with two items is out of range: the selection is cleared to -1, not kept at 1.
  list.SetItemIndex(2);
  EXPECT_EQ(list.ItemIndex(), -1);
  list.SetItemIndex(0);
  list.SetSorted(true);
  list.AddItem("A");  // a list box keeps equal texts
  // The sort ignores case, and the A added later goes after the equal a. After sorting and adding,
  // no item is selected.
  EXPECT_EQ(list.Items().Strings(), (std::vector<std::string>{"a", "A", "b"}));
  EXPECT_EQ(list.ItemIndex(), -1);
  ComboBox combo(&f.form, "Combo");
  // An empty combo box has no index 0, so it stays at -1.
  combo.SetItemIndex(0);
  EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(ControlsTest, HeadlessUserActsOnlyOnVisibleEnabledControls) {
  Fixture f;
  f.form.Show();
  Button button(&f.form, "Button");
  int clicks = 0;
  button.OnClick = [&clicks](Component* sender) {
    EXPECT_EQ(sender->Name(), "Button");
    ++clicks;
  };
  EXPECT_TRUE(f.backend.Click(button));
  button.SetEnabled(false);
  EXPECT_FALSE(f.backend.Click(button));
  button.SetEnabled(true);
  button.SetVisible(false);
  EXPECT_FALSE(f.backend.Click(button));
  // With no default button, Enter clicks nothing. Once the button is Default, Enter clicks it,
  // which gives the second click.
  EXPECT_FALSE(f.backend.PressEnter(f.form));
  button.SetVisible(true);
  button.SetDefault(true);
  EXPECT_TRUE(f.backend.PressEnter(f.form));
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace forms

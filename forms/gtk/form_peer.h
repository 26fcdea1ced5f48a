#pragma once
// A form's window: a toplevel GtkWindow whose client area is a GtkLayout of
// the form's client size, holding the controls' widgets at their positions.
// A layout rather than a GtkFixed, because a control may lie beyond the
// client area and must neither widen the window nor show.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include "forms/form.h"
#include "forms/gtk/layout_scale.h"

namespace forms::gtk {

class FormPeer final : public ComponentPeer {
 public:
  FormPeer(Form& form, LayoutScale scale);
  ~FormPeer() override;
  FormPeer(const FormPeer&) = delete;
  FormPeer& operator=(const FormPeer&) = delete;

  // The peer of a form that has one, else null.
  static FormPeer* Of(const Form& form);

  void Changed(Property property) override;

  Form& GetForm() const { return form_; }
  GtkWindow* Window() const { return GTK_WINDOW(window_); }
  GtkLayout* Client() const { return GTK_LAYOUT(client_); }
  // The scale of the form's layout, its controls' and their fonts'.
  LayoutScale Scale() const { return scale_; }

  // Runs an event handler as the platform does: whatever it throws is
  // reported in the error box and the loop goes on.
  void RunHandler(const std::function<void()>& handler) const;
  // Tab moves through the controls that take it, in their tab order.
  void UpdateFocusChain();
  // button is pressed by Enter anywhere in the window while it is the default.
  void SetDefaultButton(GtkWidget* button, bool is_default);
  // A control has been hidden or disabled: once the handler that did it is
  // over, the focus leaves it if it was there.
  void SettleSoon();
  // Gives the focus to the stop after (or before) the one whose outer
  // widget is from, wrapping round, as Tab does.
  void FocusNextStop(GtkWidget* from, bool forward);

 private:
  static gboolean OnDelete(GtkWidget* window, GdkEvent* event, gpointer self);
  static void OnSetFocus(GtkWindow* window, GtkWidget* focus, gpointer self);
  void Show();
  // Moves the focus off a hidden or disabled control, to the nearest stop
  // before it in the tab order that takes it (else the first), and says
  // what was announced meanwhile.
  void Settle();
  // The tab stops, in tab order: their order and outer widget.
  std::vector<std::pair<int, GtkWidget*>> Stops() const;
  // Where the focus may go when it must leave a control: the stops that
  // take it, the nearest before the one it leaves first.
  std::vector<GtkWidget*> FocusCandidates() const;
  // The announcement is the focused control's description while it stands;
  // the control it leaves gets its own back when it takes the focus again.
  void Describe(GtkWidget* widget, const std::string& text);
  void RestoreDescription();
  // Points slot at reader, weakly: null once the reader goes.
  static void Track(AtkObject*& slot, AtkObject* reader);

  Form& form_;
  const LayoutScale scale_;
  GtkWidget* window_;
  GtkWidget* client_;
  int focus_order_ = -1;            // tab order of the stop that last had the focus
  std::string pending_;             // announced, not yet said (UTF-8)
  AtkObject* described_ = nullptr;  // whose description says it (weak)
  std::string own_description_;     // described_'s before
  AtkObject* stale_ = nullptr;      // described before it, not yet given back (weak)
  std::string stale_description_;   // stale_'s own
  guint settle_ = 0;                // the idle call of Settle
};

}  // namespace forms::gtk

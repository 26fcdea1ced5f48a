#pragma once
// A label: a GtkLabel inside a clipping box of the control's size, so that
// a fixed-size label cuts its text off at its edges rather than growing,
// and centred or right-aligned text stays where it would be drawn. An
// auto-sized label's box takes the size of its text. A screen reader hears
// the text at SpokenLabel's pace.

#include <gtk/gtk.h>

#include "forms/gtk/control_peer.h"
#include "forms/gtk/spoken_label.h"
#include "forms/label.h"

namespace forms::gtk {

class LabelPeer final : public ControlPeer {
 public:
  LabelPeer(FormPeer& form, Label& label);

  GtkLabel* Widget() const { return GTK_LABEL(label_); }
  GtkWidget* ReaderWidget() const override { return label_; }

 private:
  void Update(Property property) override;
  // The model's font, or for a label that shrinks its text to fit, the
  // largest size of it in which the text fits the label's width.
  void ApplyFittedFont();
  // Sizes the box and places the text in it, in the font that fits.
  void Arrange();
  void ApplyCursor();
  static gboolean OnRelease(GtkWidget* box, GdkEventButton* event, gpointer self);
  static void OnRealize(GtkWidget* box, gpointer self);

  Label& label_model_;
  SpokenLabel spoken_;
  GtkWidget* label_;  // the drawn one, spoken_'s
};

}  // namespace forms::gtk

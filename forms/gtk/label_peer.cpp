/*
 * Shows a Label control as a text widget placed inside a GtkLayout that stands for the control's
 * bounds. Arrange fits the font, sizes the outer layout to the text or to the scaled model bounds,
 * and moves the text inside it for the alignment. Primary-button releases run the model's Click
 * through the form's RunHandler. The hand cursor is set on the layout's bin window once that
 * window exists, from Update or from the realize handler.
 */
#include "forms/gtk/label_peer.h"

#include "forms/gtk/fonts.h"
#include "text/cp1252.h"

namespace forms::gtk {

LabelPeer::LabelPeer(FormPeer& form, Label& label)
    : ControlPeer(form, label, gtk_layout_new(nullptr, nullptr)),
      label_model_(label),
      label_(spoken_.Drawn()) {
  gtk_layout_put(GTK_LAYOUT(Outer()), label_, 0, 0);
  gtk_widget_show(label_);
  // A GtkLayout does not receive button events unless they are asked for; the release handler
  // depends on this mask.
  gtk_widget_add_events(Outer(), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  Connect(Outer(), "button-release-event", G_CALLBACK(OnRelease), this);
  Connect(Outer(), "realize", G_CALLBACK(OnRealize), this);
  ApplyAll();
}

void LabelPeer::Update(Property property) {
  switch (property) {
    case Property::Caption:
      // The model's caption is CP1252; GTK takes UTF-8.
      spoken_.SetText(text::Cp1252ToUtf8(label_model_.Caption()).c_str());
      Arrange();
      break;
    case Property::Font:
    case Property::Bounds:
    case Property::Alignment:
    case Property::AutoSize:
      Arrange();
      break;
    case Property::Cursor:
      ApplyCursor();
      break;
    default:
      break;
  }
}

void LabelPeer::ApplyFittedFont() {
  const LayoutScale scale = form_.Scale();
  FontSpec font = label_model_.Font();
  ApplyFont(Widget(), font, scale);
  // Shrinking happens only for a fixed-size label whose model asks for it.
  if (label_model_.AutoSize() || !label_model_.ShrinkToFit()) return;
  const auto text_width = [this] {
    int width = 0;
    gtk_widget_get_preferred_width(label_, nullptr, &width);
    return width;
  };
  // Each pass lowers the size by one and measures again, stopping at size 1 at the least. At
  // factor 1.25 a model width of 100 allows 125 pixels, so a caption 140 wide at size 10 shrinks
  // until it measures 125 or less.
  while (font.size > 1 && text_width() > scale.Scaled(label_model_.Width())) {
    --font.size;
    ApplyFont(Widget(), font, scale);
  }
}

void LabelPeer::Arrange() {
  ApplyFittedFont();
  int text_width = 0;
  int text_height = 0;
  gtk_widget_get_preferred_width(label_, nullptr, &text_width);
  gtk_widget_get_preferred_height(label_, nullptr, &text_height);
  const bool auto_size = label_model_.AutoSize();
  const LayoutScale scale = form_.Scale();
  // An auto-sized label takes its text's natural size; any other keeps its model bounds at the
  // layout's scale.
  const int width = auto_size ? text_width : scale.Scaled(label_model_.Width());
  gtk_widget_set_size_request(Outer(), width,
                              auto_size ? text_height : scale.Scaled(label_model_.Height()));
  int left = 0;
  switch (label_model_.GetAlignment()) {
    case Alignment::LeftJustify:
      break;
    case Alignment::Center:
      // A box 120 wide holding text 80 wide puts the text at 20.
      left = (width - text_width) / 2;
      break;
    case Alignment::RightJustify:
      left = width - text_width;
      break;
  }
  gtk_layout_move(GTK_LAYOUT(Outer()), label_, left, 0);
}

void LabelPeer::ApplyCursor() {
  // The bin window exists only once the widget is realized.
  if (!gtk_widget_get_realized(Outer())) return;  // OnRealize applies it
  GdkCursor* cursor = nullptr;
  if (label_model_.GetCursor() == Cursor::HandPoint) {
    cursor = gdk_cursor_new_from_name(gtk_widget_get_display(Outer()), "pointer");
  }
  // The cursor goes on the bin window, where the children are drawn; a null cursor drops the hand
  // for the inherited one.
  gdk_window_set_cursor(gtk_layout_get_bin_window(GTK_LAYOUT(Outer())), cursor);
  if (cursor != nullptr) g_object_unref(cursor);
}

void LabelPeer::OnRealize(GtkWidget* /*box*/, gpointer self) {
  static_cast<LabelPeer*>(self)->ApplyCursor();
}

gboolean LabelPeer::OnRelease(GtkWidget* /*box*/, GdkEventButton* event, gpointer self) {
  // Other buttons return FALSE, so the event goes on to other handlers.
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  auto* peer = static_cast<LabelPeer*>(self);
  peer->form_.RunHandler([peer] { peer->label_model_.Click(); });
  return TRUE;
}

}  // namespace forms::gtk

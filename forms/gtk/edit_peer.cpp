/*
 * Keeps a GTK entry in step with an Edit's text, read-only state, tab stop, font and colour.
 */
#include "forms/gtk/edit_peer.h"

#include "forms/gtk/fonts.h"
#include "text/cp1252.h"

namespace forms::gtk {

EditPeer::EditPeer(FormPeer& form, Edit& edit)
    : ControlPeer(form, edit, gtk_entry_new()), edit_(edit) {
  // No minimum width of its own: the designed width rules.
  gtk_entry_set_width_chars(Widget(), 0);
  ApplyAll();
}

void EditPeer::Update(Property property) {
  switch (property) {
    case Property::Caption:
      // Component text is Windows-1252; GTK takes UTF-8.
      gtk_entry_set_text(Widget(), text::Cp1252ToUtf8(edit_.Text()).c_str());
      break;
    case Property::ReadOnly:
      gtk_editable_set_editable(GTK_EDITABLE(Outer()), !edit_.ReadOnly());
      break;
    // TabStop changes are reported as TabOrder, so focusability is refreshed here.
    case Property::TabOrder:
      gtk_widget_set_can_focus(Outer(), edit_.TabStop());
      break;
    case Property::Font:
      ApplyFont(Widget(), edit_.Font(), form_.Scale());
      break;
    case Property::Color: {
      GtkStyleContext* style = gtk_widget_get_style_context(Outer());
      // ButtonFace adds a style class and any other colour removes it, so only that one colour is
      // styled.
      if (edit_.GetColor() == Color::ButtonFace) {
        gtk_style_context_add_class(style, kButtonFaceClass);
      } else {
        gtk_style_context_remove_class(style, kButtonFaceClass);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace forms::gtk

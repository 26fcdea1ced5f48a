/*
 * Mirrors a ListBox model in a GtkListBox inside a scrolled window. Update either rebuilds every
 * row or only moves the selection, and both set updating_ so that the row-selected signals they
 * raise are not taken for the user's. A user's selection reaches the model later, through click_
 * and the form's RunHandler, which sets the index and then clicks. Tab keys are taken from the
 * list and handed to the form's focus order.
 */
#include "forms/gtk/list_box_peer.h"

#include <string>

#include "forms/gtk/fonts.h"
#include "text/cp1252.h"

namespace forms::gtk {

ListBoxPeer::ListBoxPeer(FormPeer& form, ListBox& list)
    : ControlPeer(form, list, gtk_scrolled_window_new(nullptr, nullptr)),
      list_model_(list),
      list_(gtk_list_box_new()) {
  GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(Outer());
  gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(scrolled, GTK_SHADOW_IN);
  gtk_list_box_set_selection_mode(Widget(), GTK_SELECTION_SINGLE);
  gtk_container_add(GTK_CONTAINER(Outer()), list_);
  gtk_widget_show(list_);
  Connect(list_, "row-selected", G_CALLBACK(OnRowSelected), this);
  Connect(list_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  ApplyAll();
}

void ListBoxPeer::Update(Property property) {
  switch (property) {
    case Property::Items:
    case Property::Sorted:  // sorting reorders the items
    case Property::ItemHeight:
    case Property::Font:
      Rebuild();
      break;
    case Property::ItemIndex:
      Select();
      break;
    default:
      break;
  }
}

void ListBoxPeer::Rebuild() {
  // Destroying the selected row and inserting new rows can emit row-selected; updating_ keeps
  // those from reaching the model.
  updating_ = true;
  GList* rows = gtk_container_get_children(GTK_CONTAINER(list_));
  for (GList* row = rows; row != nullptr; row = row->next)
    gtk_widget_destroy(GTK_WIDGET(row->data));
  g_list_free(rows);
  const StringList& items = list_model_.Items();
  for (int i = 0; i < items.Count(); ++i) {
    // Converted from CP-1252 once and used both as the drawn text and as the row's accessible
    // name.
    const std::string item = text::Cp1252ToUtf8(items[i]);
    GtkWidget* text = gtk_label_new(item.c_str());
    gtk_label_set_xalign(GTK_LABEL(text), 0.0F);
    ApplyFont(GTK_LABEL(text), list_model_.Font(), form_.Scale());
    // The item height is scaled to the desktop: 13 at factor 1.5 is 19.5, which rounds to 20.
    gtk_widget_set_size_request(text, -1, form_.Scale().Scaled(list_model_.ItemHeight()));
    gtk_widget_show(text);
    gtk_list_box_insert(Widget(), text, -1);
    // A row takes the focus; a screen reader names it by its text.
    GtkWidget* row = GTK_WIDGET(gtk_list_box_get_row_at_index(Widget(), i));
    atk_object_set_name(gtk_widget_get_accessible(row), item.c_str());
  }
  updating_ = false;
  // The old rows took their selection with them, so the model's index is applied again once the
  // new rows exist.
  Select();
}

void ListBoxPeer::Select() {
  updating_ = true;
  // An index out of range, such as -1, finds no row, and the list is then left with nothing
  // selected.
  GtkListBoxRow* row = gtk_list_box_get_row_at_index(Widget(), list_model_.ItemIndex());
  if (row != nullptr) {
    gtk_list_box_select_row(Widget(), row);
  } else {
    gtk_list_box_unselect_all(Widget());
  }
  updating_ = false;
}

void ListBoxPeer::OnRowSelected(GtkListBox* /*list*/, GtkListBoxRow* row, gpointer self) {
  auto* peer = static_cast<ListBoxPeer*>(self);
  // A null row means a deselection, which the model is not told of.
  if (peer->updating_ || row == nullptr) return;
  // The index is read now, while the row still exists.
  const int index = gtk_list_box_row_get_index(row);
  // The handler may rebuild the rows, which GTK is still busy with here.
  peer->click_.Schedule([peer, index] {
    peer->form_.RunHandler([peer, index] {
      peer->list_model_.SetItemIndex(index);
      peer->list_model_.Click();
    });
  });
}

gboolean ListBoxPeer::OnKeyPress(GtkWidget* /*list*/, GdkEventKey* event, gpointer self) {
  // GtkListBox takes Shift+Tab as a move to the row above, which its
  // single selection then follows.
  if (event->keyval != GDK_KEY_Tab && event->keyval != GDK_KEY_ISO_Left_Tab &&
      event->keyval != GDK_KEY_KP_Tab)
    return FALSE;
  auto* peer = static_cast<ListBoxPeer*>(self);
  // Shift+Tab usually arrives as ISO_Left_Tab; Shift held with any of the other Tab keys also
  // counts as backwards.
  const bool back = event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK) != 0;
  peer->form_.FocusNextStop(peer->Outer(), !back);
  // TRUE keeps GtkListBox from also moving its selection.
  return TRUE;
}

}  // namespace forms::gtk

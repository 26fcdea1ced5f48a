/*
 * Base of the GTK peers of controls. The constructor puts the outer widget on the form's layout,
 * each derived constructor then calls ApplyAll, and every later property change goes through
 * Changed: shared properties are applied here, then the kind's own Update runs. Signal connections
 * are recorded so the destructor can disconnect them before destroying the widget. DeferredCall
 * runs a callback later from a high-priority idle source.
 */
#include "forms/gtk/control_peer.h"

#include <string>

#include "text/cp1252.h"

namespace forms::gtk {

ControlPeer::ControlPeer(FormPeer& form, Control& control, GtkWidget* outer)
    : form_(form), control_(control), outer_(outer) {
  // Only the position is set here; the size comes with Bounds when ApplyAll runs.
  const LayoutScale scale = form_.Scale();
  gtk_layout_put(form_.Client(), outer_, scale.Scaled(control_.Left()),
                 scale.Scaled(control_.Top()));
}

// Handlers are disconnected before the widget is destroyed, so no signal raised during destruction
// reaches this peer while it is being torn down.
ControlPeer::~ControlPeer() {
  DropLabelRelation();
  for (const auto& [instance, self] : connections_)
    g_signal_handlers_disconnect_by_data(instance, self);
  gtk_widget_destroy(outer_);
}

void ControlPeer::Changed(Property property) {
  switch (property) {
    case Property::Bounds: {
      const LayoutScale scale = form_.Scale();
      gtk_layout_move(form_.Client(), outer_, scale.Scaled(control_.Left()),
                      scale.Scaled(control_.Top()));
      gtk_widget_set_size_request(outer_, scale.Scaled(control_.Width()),
                                  scale.Scaled(control_.Height()));
      break;
    }
    case Property::Visible:
      gtk_widget_set_visible(outer_, control_.Visible());
      if (!control_.Visible()) form_.SettleSoon();
      break;
    case Property::Enabled:
      gtk_widget_set_sensitive(outer_, control_.Enabled());
      if (!control_.Enabled()) form_.SettleSoon();
      break;
    case Property::TabOrder:
      form_.UpdateFocusChain();
      break;
    case Property::Accessibility:
      ApplyAccessibility();
      break;
    default:
      break;
  }
  // Update runs for every property, shared ones included, so a kind can add to them; Edit, for
  // one, sets its focusability on TabOrder.
  Update(property);
}

void ControlPeer::ApplyAll() {
  // Form-level properties such as ClientSize, BorderStyle and Icon are not in this list. ApplyAll
  // is called from the derived constructor, where the virtual Update already reaches the derived
  // class.
  for (Property property :
       {Property::Bounds,        Property::Visible,      Property::Enabled,     Property::TabOrder,
        Property::Caption,       Property::Font,         Property::Alignment,   Property::AutoSize,
        Property::Cursor,        Property::Hint,         Property::Default,     Property::ReadOnly,
        Property::Color,         Property::Items,        Property::ItemIndex,   Property::Sorted,
        Property::ItemHeight,    Property::Style,        Property::MultiSelect, Property::Range,
        Property::Position,      Property::Step,         Property::Smooth,      Property::Picture,
        Property::PictureLayout, Property::Accessibility}) {
    Changed(property);
  }
}

void ControlPeer::ApplyAccessibility() {
  AtkObject* reader = gtk_widget_get_accessible(ReaderWidget());
  // An empty name leaves whatever name the reader already has, so a name once set stays.
  if (!control_.AccessibleName().empty()) {
    const std::string name = text::Cp1252ToUtf8(control_.AccessibleName());
    atk_object_set_name(reader, name.c_str());
    // A holder that may take the focus itself (a list's scrolled window)
    // is read by the same name.
    if (outer_ != ReaderWidget() && gtk_widget_get_can_focus(outer_))
      atk_object_set_name(gtk_widget_get_accessible(outer_), name.c_str());
  }
  const Control* label = control_.AccessibleLabel();
  // A label made after the control has no peer yet; the form's attachment
  // says it again once every peer is there.
  const auto* label_peer = label != nullptr ? dynamic_cast<ControlPeer*>(label->Peer()) : nullptr;
  AtkObject* label_reader =
      label_peer != nullptr ? gtk_widget_get_accessible(label_peer->ReaderWidget()) : nullptr;
  // The label is unchanged: nothing to do, which also keeps the relations from being added twice.
  if (label_reader == labelled_by_) return;
  DropLabelRelation();
  if (label_reader == nullptr) return;
  atk_object_add_relationship(reader, ATK_RELATION_LABELLED_BY, label_reader);
  atk_object_add_relationship(label_reader, ATK_RELATION_LABEL_FOR, reader);
  labelled_by_ = label_reader;
}

void ControlPeer::DropLabelRelation() {
  if (labelled_by_ == nullptr) return;
  AtkObject* reader = gtk_widget_get_accessible(ReaderWidget());
  atk_object_remove_relationship(reader, ATK_RELATION_LABELLED_BY, labelled_by_);
  atk_object_remove_relationship(labelled_by_, ATK_RELATION_LABEL_FOR, reader);
  labelled_by_ = nullptr;
}

void ControlPeer::Connect(gpointer instance, const char* signal, GCallback handler, gpointer self) {
  g_signal_connect(instance, signal, handler, self);
  connections_.emplace_back(instance, self);
}

void DeferredCall::Schedule(std::function<void()> call) {
  call_ = std::move(call);
  // Ahead of posted messages and ticks, as the click it stands for would be.
  if (source_ == 0) source_ = g_idle_add_full(G_PRIORITY_HIGH, Run, this, nullptr);
}

void DeferredCall::Cancel() {
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
  call_ = nullptr;
}

gboolean DeferredCall::Run(gpointer self) {
  auto* deferred = static_cast<DeferredCall*>(self);
  deferred->source_ = 0;
  // The call is moved out and source_ cleared first: the call may destroy this object, and a
  // Schedule made from inside it then adds a fresh source.
  const std::function<void()> call = std::move(deferred->call_);
  deferred->call_ = nullptr;
  call();  // may destroy the deferred call's owner
  return G_SOURCE_REMOVE;
}

}  // namespace forms::gtk

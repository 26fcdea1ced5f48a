#include "forms/gtk/form_peer.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "forms/application.h"
#include "forms/gtk/control_peer.h"
#include "forms/gtk/fonts.h"
#include "forms/gtk/pictures.h"
#include "text/cp1252.h"

namespace forms::gtk {

FormPeer::FormPeer(Form& form, LayoutScale scale)
    : form_(form),
      scale_(scale),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      client_(gtk_layout_new(nullptr, nullptr)) {
  gtk_style_context_add_class(gtk_widget_get_style_context(window_), kWindowClass);
  gtk_container_add(GTK_CONTAINER(window_), client_);
  gtk_widget_show(client_);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "set-focus", G_CALLBACK(OnSetFocus), this);
  // What the form announced before it had a window is said once it shows.
  pending_ = text::Cp1252ToUtf8(form_.Announcement());
  for (Property property : {Property::Caption, Property::ClientSize, Property::BorderStyle,
                            Property::BorderIcons, Property::Icon, Property::Visible}) {
    Changed(property);
  }
}

FormPeer::~FormPeer() {
  if (settle_ != 0) g_source_remove(settle_);
  Track(described_, nullptr);
  Track(stale_, nullptr);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
}

FormPeer* FormPeer::Of(const Form& form) {
  return dynamic_cast<FormPeer*>(form.Peer());
}

void FormPeer::Changed(Property property) {
  switch (property) {
    case Property::Caption:
      gtk_window_set_title(Window(), text::Cp1252ToUtf8(form_.Caption()).c_str());
      break;
    case Property::ClientSize:
      gtk_widget_set_size_request(client_, scale_.Scaled(form_.ClientWidth()),
                                  scale_.Scaled(form_.ClientHeight()));
      break;
    case Property::BorderStyle:
      gtk_window_set_resizable(Window(), form_.GetBorderStyle() == BorderStyle::Sizeable);
      gtk_window_set_type_hint(Window(), form_.GetBorderStyle() == BorderStyle::Dialog
                                             ? GDK_WINDOW_TYPE_HINT_DIALOG
                                             : GDK_WINDOW_TYPE_HINT_NORMAL);
      break;
    case Property::BorderIcons:
      // Without a system menu there is no close box, where the window
      // manager lets us say so; its close command still means Close.
      gtk_window_set_deletable(Window(), form_.GetBorderIcons().system_menu);
      break;
    case Property::Icon:
      if (GdkPixbuf* icon = LoadPicture(form_.Icon())) {
        gtk_window_set_icon(Window(), icon);
        g_object_unref(icon);
      }
      break;
    case Property::Announcement:
      // The latest word stands: a screen reader is told what is, not each
      // change that led there within one handler.
      pending_ = text::Cp1252ToUtf8(form_.Announcement());
      SettleSoon();
      break;
    case Property::Visible:
      if (form_.Visible()) {
        Show();
        SettleSoon();
      } else {
        gtk_widget_hide(window_);
      }
      break;
    default:
      break;
  }
}

void FormPeer::Show() {
  const Form* main_form = form_.App().MainForm();
  const FormPeer* owner = main_form != nullptr && main_form != &form_ ? Of(*main_form) : nullptr;
  if (owner != nullptr) gtk_window_set_transient_for(Window(), owner->Window());
  switch (form_.Position()) {
    case FormPosition::ScreenCenter:
      gtk_window_set_position(Window(), GTK_WIN_POS_CENTER);
      break;
    case FormPosition::OwnerFormCenter:
      gtk_window_set_position(Window(),
                              owner != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
      break;
    case FormPosition::Designed:
      break;
  }
  gtk_window_set_modal(Window(), form_.Modal());
  gtk_window_present(Window());
}

gboolean FormPeer::OnDelete(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer self) {
  auto* peer = static_cast<FormPeer*>(self);
  peer->RunHandler([peer] { peer->form_.Close(); });
  return TRUE;  // the form hides or keeps its window itself
}

void FormPeer::RunHandler(const std::function<void()>& handler) const {
  form_.App().RunGuarded(handler);
}

std::vector<std::pair<int, GtkWidget*>> FormPeer::Stops() const {
  std::vector<std::pair<int, GtkWidget*>> stops;
  for (Component* component : form_.Components()) {
    const auto* control = dynamic_cast<Control*>(component);
    const auto* peer = control != nullptr ? dynamic_cast<ControlPeer*>(control->Peer()) : nullptr;
    if (peer != nullptr && control->TabStop())
      stops.emplace_back(control->TabOrder(), peer->Outer());
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return stops;
}

void FormPeer::UpdateFocusChain() {
  GList* chain = nullptr;
  for (const auto& stop : Stops()) chain = g_list_append(chain, stop.second);
  // Still the only way to give a container an order other than the geometric one.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(client_), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
}

void FormPeer::OnSetFocus(GtkWindow* /*window*/, GtkWidget* focus, gpointer self) {
  auto* peer = static_cast<FormPeer*>(self);
  if (focus == nullptr) return;
  // Before the focus comes, so that it is not said as news.
  if (peer->stale_ != nullptr && peer->stale_ == gtk_widget_get_accessible(focus))
    peer->RestoreDescription();
  for (const auto& [order, outer] : peer->Stops()) {
    if (focus == outer || gtk_widget_is_ancestor(focus, outer)) peer->focus_order_ = order;
  }
}

void FormPeer::SettleSoon() {
  if (settle_ != 0) return;
  // Ahead of the loop's drawing and ticks, after the handler under way.
  settle_ = g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        auto* peer = static_cast<FormPeer*>(self);
        peer->settle_ = 0;
        peer->Settle();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

namespace {

bool TakesFocus(GtkWidget* widget) {
  return widget != nullptr && gtk_widget_is_visible(widget) && gtk_widget_is_sensitive(widget);
}

}  // namespace

std::vector<GtkWidget*> FormPeer::FocusCandidates() const {
  std::vector<GtkWidget*> before;
  std::vector<GtkWidget*> after;
  for (const auto& [order, outer] : Stops()) {
    if (TakesFocus(outer)) (order <= focus_order_ ? before : after).push_back(outer);
  }
  std::reverse(before.begin(), before.end());
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

void FormPeer::FocusNextStop(GtkWidget* from, bool forward) {
  std::vector<std::pair<int, GtkWidget*>> stops = Stops();
  if (!forward) std::reverse(stops.begin(), stops.end());
  const auto at = std::find_if(stops.begin(), stops.end(),
                               [from](const auto& stop) { return stop.second == from; });
  if (at == stops.end()) return;
  const auto here = static_cast<std::size_t>(at - stops.begin());
  for (std::size_t i = 1; i < stops.size(); ++i) {
    GtkWidget* next = stops[(here + i) % stops.size()].second;
    if (TakesFocus(next) &&
        gtk_widget_child_focus(next, forward ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD))
      return;
  }
}

void FormPeer::Settle() {
  // A window not shown yet says it once shown, with its first focus.
  if (!gtk_widget_get_visible(window_)) return;
  // Moved first, so that the control the focus leaves is no longer the one
  // a screen reader follows when it gets its own description back.
  if (!TakesFocus(gtk_window_get_focus(Window()))) {
    for (GtkWidget* stop : FocusCandidates()) {
      if (gtk_widget_child_focus(stop, GTK_DIR_TAB_FORWARD)) break;
    }
  }
  if (!pending_.empty()) {
    Describe(gtk_window_get_focus(Window()), pending_);
    pending_.clear();
  }
}

void FormPeer::Describe(GtkWidget* widget, const std::string& text) {
  if (widget == nullptr) return;
  AtkObject* reader = gtk_widget_get_accessible(widget);
  if (reader != described_) {
    // The control left keeps the announcement until it takes the focus
    // again: given back now, its own description would be read out as
    // news while a screen reader still follows it.
    RestoreDescription();
    Track(stale_, described_);
    stale_description_ = std::move(own_description_);
    const char* own = atk_object_get_description(reader);
    own_description_ = own != nullptr ? own : "";
    Track(described_, reader);
  }
  // The same words again are news too: a screen reader says a description
  // only when it changes.
  atk_object_set_description(reader, "");
  atk_object_set_description(reader, text.c_str());
}

void FormPeer::RestoreDescription() {
  if (stale_ != nullptr) atk_object_set_description(stale_, stale_description_.c_str());
  Track(stale_, nullptr);
}

void FormPeer::Track(AtkObject*& slot, AtkObject* reader) {
  if (slot != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
  slot = reader;
  if (slot != nullptr)
    g_object_add_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
}

void FormPeer::SetDefaultButton(GtkWidget* button, bool is_default) {
  gtk_widget_set_can_default(button, TRUE);
  if (is_default) {
    gtk_window_set_default(Window(), button);
  } else if (gtk_window_get_default_widget(Window()) == button) {
    gtk_window_set_default(Window(), nullptr);
  }
}

}  // namespace forms::gtk

/*
 * Shows a ProgressBar model in a GtkProgressBar, with the trough height set by a CSS provider that
 * the peer owns. Every position change redraws the bar, but ProgressPace decides whether the
 * accessible hears of it. When it may not, the notify handlers are blocked around the change, and
 * the held_ timeout later emits a bare notify of fraction. The destructor removes that timeout,
 * because it points at the peer.
 */
#include "forms/gtk/progress_bar_peer.h"

#include <cstdint>
#include <string>

namespace forms::gtk {

ProgressBarPeer::ProgressBarPeer(FormPeer& form, ProgressBar& bar)
    : ControlPeer(form, bar, gtk_progress_bar_new()), bar_(bar), height_(gtk_css_provider_new()) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(Outer()), GTK_STYLE_PROVIDER(height_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  ApplyAll();
}

ProgressBarPeer::~ProgressBarPeer() {
  if (held_ != 0) g_source_remove(held_);
  g_object_unref(height_);
}

void ProgressBarPeer::Update(Property property) {
  switch (property) {
    case Property::Range:
    case Property::Position:
      ShowPosition();
      break;
    case Property::Bounds: {
      // The theme draws a thin trough; the control is a tall bar.
      const int height = form_.Scale().Scaled(bar_.Height());
      const std::string css = "progressbar trough, progressbar progress { min-height: " +
                              std::to_string(height > 2 ? height - 2 : 0) + "px; }";
      gtk_css_provider_load_from_data(height_, css.c_str(), -1, nullptr);
      break;
    }
    default:
      break;
  }
}

bool ProgressBarPeer::TimeToTell() {
  // A hidden bar (the power-on wait keeps one) says nothing.
  if (!gtk_widget_is_visible(Outer())) return false;
  return pace_.Tell(bar_.Min(), bar_.Max(), bar_.Position(), g_get_monotonic_time() / 1000);
}

void ProgressBarPeer::ShowPosition() {
  const int span = bar_.Max() - bar_.Min();
  // An empty or inverted range shows an empty bar instead of dividing by zero. For example, min 0,
  // max 200 and position 50 give 0.25.
  const double fraction = span > 0 ? static_cast<double>(bar_.Position() - bar_.Min()) / span : 0.0;
  if (TimeToTell()) {
    gtk_progress_bar_set_fraction(Widget(), fraction);
    return;
  }
  // GTK's accessible hears of the fraction through the widget's "notify",
  // connected for every property and without data: only that is held
  // back, the bar is drawn.
  const guint notify = g_signal_lookup("notify", G_TYPE_OBJECT);
  const auto match = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DETAIL |
                                                   G_SIGNAL_MATCH_DATA);
  // Matching the id, detail 0 and null data blocks every plain notify handler connected without
  // data, the accessible's among them.
  g_signal_handlers_block_matched(Widget(), match, notify, 0, nullptr, nullptr, nullptr);
  gtk_progress_bar_set_fraction(Widget(), fraction);
  g_signal_handlers_unblock_matched(Widget(), match, notify, 0, nullptr, nullptr, nullptr);
  HoldUntilDue();
}

void ProgressBarPeer::HoldUntilDue() {
  const auto due = pace_.HeldUntil();
  // Nothing new starts when a timeout is already pending, when no position is held, or when the
  // bar is hidden.
  if (!due || held_ != 0 || !gtk_widget_is_visible(Outer())) return;
  const std::int64_t wait = *due - g_get_monotonic_time() / 1000;
  // A due time that has already passed fires on the next pass of the loop.
  held_ = g_timeout_add(static_cast<guint>(wait > 0 ? wait : 0), TellHeld, this);
}

gboolean ProgressBarPeer::TellHeld(gpointer self) {
  auto* peer = static_cast<ProgressBarPeer*>(self);
  peer->held_ = 0;
  if (peer->TimeToTell()) {
    // The fraction is already set; a notify on its own lets the accessible read it.
    g_object_notify(G_OBJECT(peer->Widget()), "fraction");
  } else {
    peer->HoldUntilDue();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace forms::gtk

#include "forms/gtk/spoken_label.h"

namespace {

constexpr const char* kStandIn = "kst-stand-in";
constexpr const char* kGone = "kst-gone";

GtkWidget* StandIn(GtkWidget* drawn) {
  return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(drawn), kStandIn));
}

// The stand-in's accessible, reading the drawn label: its text, states,
// place and parent are the drawn one's; only its events are the
// stand-in's.
AtkObject* StandInAccessible(GtkWidget* drawn) {
  AtkObject* reader = gtk_widget_get_accessible(StandIn(drawn));
  if (g_object_get_data(G_OBJECT(drawn), kGone) == nullptr &&
      gtk_accessible_get_widget(GTK_ACCESSIBLE(reader)) != drawn) {
    gtk_accessible_set_widget(GTK_ACCESSIBLE(reader), drawn);
  }
  return reader;
}

// A destroyed label gives the accessible back to its stand-in, which
// outlives it.
void OnDrawnDestroyed(GtkWidget* drawn, gpointer /*data*/) {
  g_object_set_data(G_OBJECT(drawn), kGone, drawn);
  GtkWidget* stand_in = StandIn(drawn);
  gtk_accessible_set_widget(GTK_ACCESSIBLE(gtk_widget_get_accessible(stand_in)), stand_in);
}

void InitDrawnClass(gpointer klass, gpointer /*data*/) {
  GTK_WIDGET_CLASS(klass)->get_accessible = StandInAccessible;
}

void InitDrawn(GTypeInstance* label, gpointer /*klass*/) {
  // The stand-in lives as long as the label that lends its accessible.
  GtkWidget* stand_in = gtk_label_new(nullptr);
  g_object_ref_sink(stand_in);
  g_object_set_data_full(G_OBJECT(label), kStandIn, stand_in, g_object_unref);
  g_signal_connect(label, "destroy", G_CALLBACK(OnDrawnDestroyed), nullptr);
}

// A GtkLabel whose accessible is its stand-in's: GTK tells of a label's
// text only through the accessible the label made itself, so the drawn
// text is told of nowhere.
GType DrawnLabelType() {
  static const GType type = g_type_register_static_simple(
      GTK_TYPE_LABEL, "KstDrawnLabel", static_cast<guint>(sizeof(GtkLabelClass)), InitDrawnClass,
      static_cast<guint>(sizeof(GtkLabel)), InitDrawn, GTypeFlags{});
  return type;
}

}  // namespace

namespace forms::gtk {

SpokenLabel::SpokenLabel() : drawn_(GTK_WIDGET(g_object_new(DrawnLabelType(), nullptr))) {}

SpokenLabel::~SpokenLabel() {
  if (held_ != 0) g_source_remove(held_);
}

void SpokenLabel::SetText(const char* text) {
  gtk_label_set_text(GTK_LABEL(drawn_), text);
  const std::int64_t now = g_get_monotonic_time() / 1000;
  const bool resting = now - changed_at_ms_ >= kRestMs;
  changed_at_ms_ = now;
  if (resting && held_ == 0) {
    Tell();
  } else if (held_ == 0) {
    held_ = g_timeout_add(static_cast<guint>(kRestMs), TellHeld, this);
  }
}

void SpokenLabel::Tell() {
  GtkLabel* stand_in = GTK_LABEL(StandIn(drawn_));
  const char* text = gtk_label_get_text(GTK_LABEL(drawn_));
  if (g_strcmp0(gtk_label_get_text(stand_in), text) == 0) return;
  gtk_label_set_text(stand_in, text);
}

gboolean SpokenLabel::TellHeld(gpointer self) {
  auto* label = static_cast<SpokenLabel*>(self);
  const std::int64_t since = g_get_monotonic_time() / 1000 - label->changed_at_ms_;
  if (since < kRestMs) {
    // Still being rewritten: wait until it has rested a whole span.
    label->held_ = g_timeout_add(static_cast<guint>(kRestMs - since), TellHeld, self);
  } else {
    label->held_ = 0;
    label->Tell();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace forms::gtk

#pragma once
// A label whose text a screen reader hears at a pace of its own. GTK tells
// the accessibility bus of every text a GtkLabel is given, three events a
// time; a line rewritten at every image row (the progression above the
// bar) buries the speech under them, and the reader falls behind by tens of
// seconds. The drawn label here lends the accessible of a stand-in label,
// never drawn, that takes the drawn text at once when the label was at
// rest, and otherwise once it has rested for a quarter second: a text
// rewritten at every row is told when the rewriting stops, a step's title
// as soon as it is set.

#include <cstdint>

#include <gtk/gtk.h>

namespace forms::gtk {

class SpokenLabel {
 public:
  SpokenLabel();
  ~SpokenLabel();
  SpokenLabel(const SpokenLabel&) = delete;
  SpokenLabel& operator=(const SpokenLabel&) = delete;

  // The label that is drawn; its container owns it once it is put there.
  GtkWidget* Drawn() const { return drawn_; }
  // Gives the drawn label text; the reader hears it when the label rests.
  void SetText(const char* text);

  static constexpr std::int64_t kRestMs = 250;

 private:
  void Tell();
  static gboolean TellHeld(gpointer self);

  GtkWidget* drawn_;
  std::int64_t changed_at_ms_ = -kRestMs;  // when the drawn text last changed
  guint held_ = 0;                         // the timeout that tells a held-back text
};

}  // namespace forms::gtk

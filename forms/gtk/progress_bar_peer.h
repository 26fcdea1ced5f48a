#pragma once
// A progress bar filled to its position within its range, as tall as the
// control. The bar is drawn at every position; a screen reader is told of
// it at the pace of ProgressPace.

#include <gtk/gtk.h>

#include "forms/gtk/control_peer.h"
#include "forms/progress_bar.h"
#include "forms/progress_pace.h"

namespace forms::gtk {

class ProgressBarPeer final : public ControlPeer {
 public:
  ProgressBarPeer(FormPeer& form, ProgressBar& bar);
  ~ProgressBarPeer() override;
  ProgressBarPeer(const ProgressBarPeer&) = delete;
  ProgressBarPeer& operator=(const ProgressBarPeer&) = delete;

  GtkProgressBar* Widget() const { return GTK_PROGRESS_BAR(Outer()); }

 private:
  void Update(Property property) override;
  void ShowPosition();
  // Whether the screen reader is to be told of the position now.
  bool TimeToTell();
  // Tells it of a held-back position once the pace allows.
  void HoldUntilDue();
  static gboolean TellHeld(gpointer self);

  ProgressBar& bar_;
  ProgressPace pace_;
  guint held_ = 0;          // the timeout that tells a held-back position
  GtkCssProvider* height_;  // the trough fills the control's height
};

}  // namespace forms::gtk

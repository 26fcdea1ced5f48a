#pragma once
// The desktop's text scaling, followed by the whole layout. Our forms are
// laid out in pixels for 96 DPI and their fonts have fixed pixel heights,
// so the font resolution a desktop raises to enlarge text (the text
// scaling factor, through gtk-xft-dpi, or GDK_DPI_SCALE) would not reach
// them; instead every position, size, font height and picture is
// multiplied by resolution / 96, as the Win32 backend does by DPI / 96.
// At 96 DPI the factor is exactly 1 and nothing moves.

#include <cmath>

#include <gtk/gtk.h>

namespace forms::gtk {

class LayoutScale {
 public:
  LayoutScale() = default;
  explicit LayoutScale(double factor) : factor_(factor) {}

  // The desktop's: the screen's font resolution over 96 DPI; 1 where it
  // sets none.
  static LayoutScale OfScreen(GdkScreen* screen);

  double Factor() const { return factor_; }
  // A length laid out at 96 DPI, rounded to the nearest pixel.
  int Scaled(int length) const { return static_cast<int>(std::lround(length * factor_)); }

 private:
  double factor_ = 1.0;
};

}  // namespace forms::gtk

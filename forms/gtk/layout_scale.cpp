/*
 * Derives the factor from the screen's font resolution: 144 DPI gives 1.5, and a null screen or an
 * unset resolution gives 1.
 */
#include "forms/gtk/layout_scale.h"

namespace forms::gtk {
namespace {

constexpr double kDesignDpi = 96.0;

}  // namespace

LayoutScale LayoutScale::OfScreen(GdkScreen* screen) {
  const double dpi = screen != nullptr ? gdk_screen_get_resolution(screen) : -1.0;
  return dpi > 0 ? LayoutScale(dpi / kDesignDpi) : LayoutScale();
}

}  // namespace forms::gtk

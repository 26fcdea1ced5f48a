#pragma once
// The components' fonts in Pango terms, and the style sheet that gives our
// windows the compact metrics of the platform they were designed on.

#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "forms/gtk/layout_scale.h"
#include "forms/types.h"

namespace forms::gtk {

struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* description) const {
    pango_font_description_free(description);
  }
};
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

// The designed face is not available: a sans-serif face of the same pixel
// height (times the layout's scale) takes its place.
FontDescription DescribeFont(const FontSpec& font, LayoutScale scale);

// Sets label's font, style, underline and colour to font's, at the layout's scale.
void ApplyFont(GtkLabel* label, const FontSpec& font, LayoutScale scale);
void ApplyFont(GtkEntry* entry, const FontSpec& font, LayoutScale scale);

// Width in pixels of utf8 text laid out in font at the layout's scale.
int MeasureText(const std::string& utf8, const FontSpec& font, LayoutScale scale);

// Style class of our toplevel windows and message boxes, which the style
// sheet applies to.
inline constexpr const char* kWindowClass = "kst-window";
// Style class of an entry drawn in the colour of buttons.
inline constexpr const char* kButtonFaceClass = "kst-button-face";
// Installs the style sheet, its lengths at the layout's scale, on the
// default screen, once.
void InstallStyleSheet(LayoutScale scale);

}  // namespace forms::gtk

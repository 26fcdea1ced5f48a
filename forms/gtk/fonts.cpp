/*
 * Turns a component's FontSpec into Pango terms and builds the CSS that makes our windows compact,
 * both scaled by the layout's factor. DescribeFont is the single source of family, pixel size,
 * weight and slant. NewAttributes wraps its description with underline and colour for ApplyFont,
 * and MeasureText lays text out with the same description, so measured widths match what labels
 * and entries draw. InstallStyleSheet builds the sheet through StyleSheet and loads it on the
 * default screen only on its first call.
 */
#include "forms/gtk/fonts.h"

#include <cmath>
#include <cstdio>

namespace forms::gtk {
namespace {

// Metric-compatible stand-ins first, then whatever sans-serif face there is.
constexpr const char* kFamilies = "Liberation Sans,Arimo,Arial,Sans";

// Everything small and tight, so that controls fit their designed sizes;
// no transitions, so a change shows at once as it does on the designed
// platform. Its lengths are pixels at 96 DPI, at the layout's scale.
std::string StyleSheet(LayoutScale scale) {
  // Each length is multiplied by the factor and printed with %g, which drops trailing zeros: at
  // factor 1.25, px(11) gives "13.75px" and px(4) gives "5px".
  const auto px = [&scale](int length) {
    char text[32];
    std::snprintf(text, sizeof text, "%gpx", length * scale.Factor());
    return std::string(text);
  };
  return R"css(
.kst-window, .kst-window * {
  font-family: "Liberation Sans", Arimo, Arial, Sans;
  font-size: )css" +
         px(11) + R"css(;
  transition: none;
}
.kst-window button {
  min-height: 0;
  min-width: 0;
  padding: 0 )css" +
         px(4) + R"css(;
}
.kst-window entry {
  min-height: 0;
  padding: 0 )css" +
         px(4) + R"css(;
}
.kst-window entry.kst-button-face {
  background-color: @theme_bg_color;
  background-image: none;
}
.kst-window list row {
  min-height: 0;
  padding: 0 )css" +
         px(2) + R"css(;
}
)css";
}

// The caller owns the returned list and must unref it. pango_attr_font_desc_new copies the
// description, so the local one can be freed when this returns.
PangoAttrList* NewAttributes(const FontSpec& font, LayoutScale scale) {
  PangoAttrList* attributes = pango_attr_list_new();
  const FontDescription description = DescribeFont(font, scale);
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description.get()));
  if (font.style.underline) {
    pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  }
  // Only Blue sets a foreground; any other colour leaves the theme's text colour. Pango channels
  // run from 0 to 0xFFFF.
  if (font.color == Color::Blue) {
    pango_attr_list_insert(attributes, pango_attr_foreground_new(0, 0, 0xFFFF));
  }
  return attributes;
}

}  // namespace

FontDescription DescribeFont(const FontSpec& font, LayoutScale scale) {
  FontDescription description(pango_font_description_new());
  // Pango takes the comma-separated list as fallbacks, in order.
  pango_font_description_set_family(description.get(), kFamilies);
  // An absolute size is in device pixels times PANGO_SCALE (1024): a height of 11 pixels at factor
  // 1.5 gives 16.5 × 1024 = 16896.
  pango_font_description_set_absolute_size(
      description.get(), FontHeightPixels(font.size) * PANGO_SCALE * scale.Factor());
  pango_font_description_set_weight(description.get(),
                                    font.style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description.get(),
                                   font.style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

void ApplyFont(GtkLabel* label, const FontSpec& font, LayoutScale scale) {
  PangoAttrList* attributes = NewAttributes(font, scale);
  // The label keeps its own reference to the list, so this one is dropped at once.
  gtk_label_set_attributes(label, attributes);
  pango_attr_list_unref(attributes);
}

void ApplyFont(GtkEntry* entry, const FontSpec& font, LayoutScale scale) {
  PangoAttrList* attributes = NewAttributes(font, scale);
  gtk_entry_set_attributes(entry, attributes);
  pango_attr_list_unref(attributes);
}

int MeasureText(const std::string& utf8, const FontSpec& font, LayoutScale scale) {
  // The context is a new reference for the default screen, owned here and released with the layout
  // below.
  PangoContext* context = gdk_pango_context_get();
  PangoLayout* layout = pango_layout_new(context);
  const FontDescription description = DescribeFont(font, scale);
  pango_layout_set_font_description(layout, description.get());
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  int width = 0;
  // Only the logical width in whole pixels is wanted; the height is not asked for.
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  g_object_unref(context);
  return width;
}

void InstallStyleSheet(LayoutScale scale) {
  GdkScreen* screen = gdk_screen_get_default();
  constexpr const char* kInstalledKey = "kst-style-sheet";
  // A second call returns here, so the scale of the first call stays in force for the whole
  // process.
  if (g_object_get_data(G_OBJECT(screen), kInstalledKey) != nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  const std::string sheet = StyleSheet(scale);
  // Parse errors are not reported, since no GError is passed.
  gtk_css_provider_load_from_data(provider, sheet.c_str(), -1, nullptr);
  // Application priority puts these rules above the theme's.
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen keeps the provider for the rest of the process.
  g_object_set_data_full(G_OBJECT(screen), kInstalledKey, provider, g_object_unref);
}

}  // namespace forms::gtk

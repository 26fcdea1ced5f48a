/*
 * Helpers the GTK tests share: they compare a form's model with its GTK widgets, find visible
 * widgets that are cut or outside their window, and drive the GTK loop with a real-time watchdog.
 * Mismatches and CutOrOutside each lay the window out with Settle, then gather findings into a
 * Report whose text is empty when nothing is wrong. The remaining helpers create a backend that
 * treats GLib warnings as fatal, find and read the visible dialog, click with the real pointer
 * through xdotool, and save a window as PNG.
 */
#include "tests/frontends/gtk/gtk_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "forms/button.h"
#include "forms/edit.h"
#include "forms/gtk/button_peer.h"
#include "forms/gtk/edit_peer.h"
#include "forms/gtk/form_peer.h"
#include "forms/gtk/label_peer.h"
#include "forms/gtk/list_box_peer.h"
#include "forms/gtk/progress_bar_peer.h"
#include "forms/label.h"
#include "forms/list_box.h"
#include "forms/progress_bar.h"
#include "text/cp1252.h"

namespace kst_test {
namespace {

using text::Cp1252ToUtf8;

// What GTK shows for a caption with an '&' mnemonic: the same text with '_'.
std::string Underscored(const std::string& caption) {
  // Converts to UTF-8 first, then replaces every '&' with '_'; underscores already in the caption
  // are left as they are.
  std::string text = Cp1252ToUtf8(caption);
  for (char& c : text) {
    if (c == '&') c = '_';
  }
  return text;
}

// GTK gives null for a text never set.
std::string Str(const char* text) {
  // Lets a null text and an empty one compare equal.
  return text != nullptr ? text : "";
}

// Formats bounds as "left,top widthxheight", for example 10,10 100x13.
std::string Bounds(int left, int top, int width, int height) {
  return std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" +
         std::to_string(height);
}

// Collects one line per difference or note; an empty Text means everything matched.
class Report {
 public:
  void Compare(const std::string& name, const char* what, const std::string& shown,
               const std::string& model) {
    if (shown != model) {
      out_ << name << ' ' << what << ": shows \"" << shown << "\", the model has \"" << model
           << "\"\n";
    }
  }
  // Booleans compare as the words "true" and "false", so the report reads plainly.
  void Compare(const std::string& name, const char* what, bool shown, bool model) {
    Compare(name, what, std::string(shown ? "true" : "false"),
            std::string(model ? "true" : "false"));
  }
  void Note(const std::string& text) { out_ << text << '\n'; }
  std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// Joins each row's label text with a trailing '|' until the first missing row, and sets selected
// to the index of the last selected row, or -1. Each row's child is taken to be a label.
std::string RowTexts(GtkListBox* list, int& selected) {
  std::string texts;
  selected = -1;
  for (int i = 0;; ++i) {
    GtkListBoxRow* row = gtk_list_box_get_row_at_index(list, i);
    if (row == nullptr) break;
    if (gtk_list_box_row_is_selected(row)) selected = i;
    texts += gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(row))));
    texts += '|';
  }
  return texts;
}

// Visible and enabled are read from the peer's outer widget. Bounds are compared only when the
// window is laid out and the control visible, and never for an auto-size label, whose size follows
// its text. Model bounds are scaled as the peer scales them, and the first matching control type
// decides the content check.
void CompareControl(Report& report, const forms::Control& control, bool laid_out,
                    forms::gtk::LayoutScale scale) {
  const std::string& name = control.Name();
  const auto* peer = dynamic_cast<forms::gtk::ControlPeer*>(control.Peer());
  if (peer == nullptr) {
    report.Note(name + " has no widget");
    return;
  }
  GtkWidget* outer = peer->Outer();
  report.Compare(name, "visible", gtk_widget_get_visible(outer) != FALSE, control.Visible());
  report.Compare(name, "enabled", gtk_widget_get_sensitive(outer) != FALSE, control.Enabled());

  const auto* label = dynamic_cast<const forms::Label*>(&control);
  if (laid_out && control.Visible() && (label == nullptr || !label->AutoSize())) {
    GtkAllocation shown;
    gtk_widget_get_allocation(outer, &shown);
    report.Compare(name, "bounds", Bounds(shown.x, shown.y, shown.width, shown.height),
                   Bounds(scale.Scaled(control.Left()), scale.Scaled(control.Top()),
                          scale.Scaled(control.Width()), scale.Scaled(control.Height())));
  }
  if (label != nullptr) {
    const auto& label_peer = dynamic_cast<const forms::gtk::LabelPeer&>(*peer);
    report.Compare(name, "text", Str(gtk_label_get_text(label_peer.Widget())),
                   Cp1252ToUtf8(label->Caption()));
  } else if (const auto* button = dynamic_cast<const forms::Button*>(&control)) {
    const auto& button_peer = dynamic_cast<const forms::gtk::ButtonPeer&>(*peer);
    report.Compare(name, "caption", Str(gtk_button_get_label(button_peer.Widget())),
                   Underscored(button->Caption()));
  } else if (const auto* edit = dynamic_cast<const forms::Edit*>(&control)) {
    const auto& edit_peer = dynamic_cast<const forms::gtk::EditPeer&>(*peer);
    report.Compare(name, "text", Str(gtk_entry_get_text(edit_peer.Widget())),
                   Cp1252ToUtf8(edit->Text()));
  } else if (const auto* list = dynamic_cast<const forms::ListBox*>(&control)) {
    const auto& list_peer = dynamic_cast<const forms::gtk::ListBoxPeer&>(*peer);
    int selected = -1;
    std::string items;
    for (const std::string& item : list->Items().Strings()) items += Cp1252ToUtf8(item) + '|';
    report.Compare(name, "items", RowTexts(list_peer.Widget(), selected), items);
    report.Compare(name, "selection", std::to_string(selected), std::to_string(list->ItemIndex()));
  } else if (const auto* bar = dynamic_cast<const forms::ProgressBar*>(&control)) {
    const auto& bar_peer = dynamic_cast<const forms::gtk::ProgressBarPeer&>(*peer);
    // Fraction is (Position - Min) / span, or 0 when span is not positive; Min 0, Max 200 and
    // Position 50 give 0.2500. Both sides are printed to four decimals so tiny floating
    // differences do not count.
    const int span = bar->Max() - bar->Min();
    const double model = span > 0 ? static_cast<double>(bar->Position() - bar->Min()) / span : 0.0;
    char shown_text[16];
    char model_text[16];
    std::snprintf(shown_text, sizeof shown_text, "%.4f",
                  gtk_progress_bar_get_fraction(bar_peer.Widget()));
    std::snprintf(model_text, sizeof model_text, "%.4f", model);
    report.Compare(name, "fraction", std::string(shown_text), std::string(model_text));
  }
}

// A widget's place in the coordinates of one of its ancestors.
GdkRectangle PlaceIn(GtkWidget* widget, GtkWidget* ancestor) {
  // Size from the allocation, origin translated into the ancestor's coordinates.
  GdkRectangle place{0, 0, gtk_widget_get_allocated_width(widget),
                     gtk_widget_get_allocated_height(widget)};
  gtk_widget_translate_coordinates(widget, ancestor, 0, 0, &place.x, &place.y);
  return place;
}

// True only when the whole rectangle lies within the area's allocation, measured from its own 0,0.
bool Inside(const GdkRectangle& place, GtkWidget* area) {
  return place.x >= 0 && place.y >= 0 &&
         place.x + place.width <= gtk_widget_get_allocated_width(area) &&
         place.y + place.height <= gtk_widget_get_allocated_height(area);
}

std::string Describe(GtkWidget* widget, const GdkRectangle& place) {
  std::string text = G_OBJECT_TYPE_NAME(widget);
  if (GTK_IS_LABEL(widget)) text += " \"" + Str(gtk_label_get_text(GTK_LABEL(widget))) + "\"";
  return text + " at " + Bounds(place.x, place.y, place.width, place.height);
}

// State carried through gtk_container_forall's gpointer: the top window, the widgets to leave out,
// and the findings.
struct WholenessCheck {
  GtkWidget* window;
  std::vector<GtkWidget*> skipped;
  Report report;
};

// How far down a label's text is inked: a line's natural height also holds
// the font's line gap, which a label as tall as its font leaves out.
int InkBottom(GtkLabel* label) {
  PangoRectangle ink;
  // Ink extents are relative to the layout's top, so y + height is the lowest inked row.
  pango_layout_get_pixel_extents(gtk_label_get_layout(label), &ink, nullptr);
  return ink.y + ink.height;
}

// Invisible and skipped widgets return before the recursion, so their children are left out too.
// Any widget leaving the window is noted. A label is also noted when its natural width exceeds its
// allocation, and for the first ancestor below the window that clips its inked text.
void CheckWholeness(GtkWidget* widget, gpointer data) {
  auto& check = *static_cast<WholenessCheck*>(data);
  if (!gtk_widget_get_visible(widget) ||
      std::find(check.skipped.begin(), check.skipped.end(), widget) != check.skipped.end()) {
    return;
  }
  const GdkRectangle place = PlaceIn(widget, check.window);
  if (!Inside(place, check.window)) {
    check.report.Note(Describe(widget, place) + " leaves the window");
  }
  if (GTK_IS_LABEL(widget)) {
    int natural_width = 0;
    gtk_widget_get_preferred_width(widget, nullptr, &natural_width);
    if (natural_width > place.width) {
      check.report.Note(Describe(widget, place) + " needs " + std::to_string(natural_width) +
                        " wide");
    }
    for (GtkWidget* holder = gtk_widget_get_parent(widget); holder != check.window;
         holder = gtk_widget_get_parent(holder)) {
      GdkRectangle text = PlaceIn(widget, holder);
      // Only the inked part must fit, so a label as tall as its font is not counted as cut by the
      // line gap below its text.
      text.height = std::min(text.height, InkBottom(GTK_LABEL(widget)));
      if (!Inside(text, holder)) {
        check.report.Note(Describe(widget, place) + " is cut by its " +
                          Describe(holder, PlaceIn(holder, check.window)));
        break;
      }
    }
  }
  // Viewports are not entered, so scrolled content is not checked against its window.
  if (GTK_IS_CONTAINER(widget) && !GTK_IS_VIEWPORT(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), CheckWholeness, data);
  }
}

std::string CheckWindow(GtkWindow* window, std::vector<GtkWidget*> skipped) {
  // Settles first so the allocations read below are current.
  Settle(window);
  WholenessCheck check{GTK_WIDGET(window), std::move(skipped), {}};
  gtk_container_forall(GTK_CONTAINER(window), CheckWholeness, &check);
  return check.report.Text();
}

}  // namespace

std::string CutOrOutside(GtkWindow* window) {
  return CheckWindow(window, {});
}

std::string CutOrOutside(const forms::Form& form) {
  std::vector<GtkWidget*> placed_outside;
  for (const forms::Component* component : form.Components()) {
    const auto* control = dynamic_cast<const forms::Control*>(component);
    const auto* peer =
        control != nullptr ? dynamic_cast<forms::gtk::ControlPeer*>(control->Peer()) : nullptr;
    // A control whose model bounds fall outside the client area, for example Left -5 or Left +
    // Width above ClientWidth, is placed outside on purpose, so its widget is skipped.
    if (peer != nullptr && (control->Left() < 0 || control->Top() < 0 ||
                            control->Left() + control->Width() > form.ClientWidth() ||
                            control->Top() + control->Height() > form.ClientHeight())) {
      placed_outside.push_back(peer->Outer());
    }
  }
  return CheckWindow(WindowOf(form), std::move(placed_outside));
}

std::unique_ptr<forms::gtk::GtkBackend> CreateTestBackend(platform::Clock& clock) {
  std::unique_ptr<forms::Backend> created = forms::CreateGtkBackend(clock);
  if (created == nullptr) return nullptr;
  // Makes GLib warnings and criticals fatal, so any warning raised during a test aborts it.
  g_log_set_always_fatal(
      static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
  return std::unique_ptr<forms::gtk::GtkBackend>(
      dynamic_cast<forms::gtk::GtkBackend*>(created.release()));
}

// Emits the frame clock's layout signal and then checks the resize, so allocations are computed
// without waiting for the next frame.
void Settle(GtkWindow* window) {
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window))) {
    g_signal_emit_by_name(clock, "layout");
  }
  gtk_container_check_resize(GTK_CONTAINER(window));
}

bool Pump(forms::gtk::GtkBackend& backend, const std::function<bool()>& done,
          unsigned real_limit_ms) {
  bool expired = false;
  // The watchdog counts real time, so a condition that never becomes true ends the pump after
  // real_limit_ms.
  const guint watchdog = g_timeout_add(
      real_limit_ms,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  backend.RunUntil([&] { return expired || done(); });
  // Once the watchdog has fired, its source is already gone, and removing it again would raise a
  // critical, which is fatal here.
  if (!expired) g_source_remove(watchdog);
  // Evaluated again, so a run stopped by the watchdog returns true only if the condition had also
  // been met.
  return done();
}

// The point clicked is the window's screen origin plus the widget's centre in window units, times
// the scale factor: origin 100,50, centre 30,20 and scale 2 give 260 140. Returns false when the
// coordinates cannot be translated or xdotool exits nonzero.
bool ClickWithTheMouse(GtkWidget* widget) {
  GtkWidget* window = gtk_widget_get_toplevel(widget);
  Settle(GTK_WINDOW(window));
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
  int in_window_x = 0;
  int in_window_y = 0;
  if (!gtk_widget_translate_coordinates(widget, window, gtk_widget_get_allocated_width(widget) / 2,
                                        gtk_widget_get_allocated_height(widget) / 2, &in_window_x,
                                        &in_window_y)) {
    return false;
  }
  // GTK counts in the window's units, the X server in pixels.
  const int scale = gtk_widget_get_scale_factor(window);
  const std::string command = "xdotool mousemove --sync " +
                              std::to_string((x + in_window_x) * scale) + " " +
                              std::to_string((y + in_window_y) * scale) + " click 1";
  return std::system(command.c_str()) == 0;
}

GtkDialog* OpenDialog() {
  GtkDialog* found = nullptr;
  // The list holds the toplevels without references of its own, so freeing it does not release the
  // windows.
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    // When several dialogs are visible, the last one in the list is returned.
    if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_DIALOG(item->data);
    }
  }
  g_list_free(windows);
  return found;
}

std::string DialogTexts(GtkDialog* dialog) {
  std::string texts;
  GList* rows = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(dialog)));
  // The content area's first child is taken as the row holding the icon and the text, so the
  // dialog must have one.
  GList* parts = gtk_container_get_children(GTK_CONTAINER(rows->data));
  for (GList* part = parts; part != nullptr; part = part->next) {
    if (GTK_IS_IMAGE(part->data)) {
      const gchar* icon = nullptr;
      gtk_image_get_icon_name(GTK_IMAGE(part->data), &icon, nullptr);
      texts += "icon:" + Str(icon) + '|';
    } else if (GTK_IS_LABEL(part->data)) {
      texts += Str(gtk_label_get_text(GTK_LABEL(part->data))) + '|';
    }
  }
  g_list_free(parts);
  g_list_free(rows);
  return texts;
}

GtkWindow* WindowOf(const forms::Form& form) {
  const forms::gtk::FormPeer* peer = forms::gtk::FormPeer::Of(form);
  // Null when the form has no peer yet.
  return peer != nullptr ? peer->Window() : nullptr;
}

void SaveScreenshot(GtkWindow* window, const std::string& path) {
  GtkWidget* widget = GTK_WIDGET(window);
  Settle(window);
  // In the display's pixels: twice the window's size at GDK_SCALE=2.
  const int scale = gtk_widget_get_scale_factor(widget);
  // Sized in device pixels; the device scale below lets GTK keep drawing in window units.
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(widget) * scale,
      gtk_widget_get_allocated_height(widget) * scale);
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cairo = cairo_create(surface);
  gtk_widget_draw(widget, cairo);
  cairo_destroy(cairo);
  // Creates the parent directories so the PNG can be written to a fresh path.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

forms::gtk::LayoutScale ScaleOf(const forms::Form& form) {
  // The form must already have a peer.
  return forms::gtk::FormPeer::Of(form)->Scale();
}

std::string Mismatches(const forms::Form& form) {
  Report report;
  GtkWindow* window = WindowOf(form);
  if (window == nullptr) return form.Name() + " has no window\n";
  const bool shown = gtk_widget_get_visible(GTK_WIDGET(window)) != FALSE;
  report.Compare(form.Name(), "visible", shown, form.Visible());
  report.Compare(form.Name(), "caption", Str(gtk_window_get_title(window)),
                 Cp1252ToUtf8(form.Caption()));
  // A hidden window is not laid out, so its controls' bounds are not compared.
  if (shown) Settle(window);
  for (const forms::Component* component : form.Components()) {
    if (const auto* control = dynamic_cast<const forms::Control*>(component)) {
      CompareControl(report, *control, shown, ScaleOf(form));
    }
  }
  return report.Text();
}

}  // namespace kst_test

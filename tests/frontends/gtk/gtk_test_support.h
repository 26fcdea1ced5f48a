#pragma once
// Helpers for tests that run the GTK backend on a display (Xvfb in CI):
// running the loop with a real-time limit, drawing a window into a PNG, and
// reading the widgets back to compare them with their components.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "forms/form.h"
#include "forms/gtk/gtk_backend.h"

namespace kst_test {

// The GTK backend, with GTK's warnings and criticals made fatal so that a
// misuse of the toolkit fails the test; null without a display.
std::unique_ptr<forms::gtk::GtkBackend> CreateTestBackend(platform::Clock& clock);

// Runs the backend's loop until done() holds or real_limit_ms of real time
// have gone by; returns done().
bool Pump(forms::gtk::GtkBackend& backend, const std::function<bool()>& done,
          unsigned real_limit_ms = 20000);

// Brings window's styles and sizes up to date at once, as its next frame
// would: its pending restyling and resizing run on its frame clock's layout.
void Settle(GtkWindow* window);

// A real click of the pointer in the middle of widget, through the X
// server (xdotool); false when it could not be made.
bool ClickWithTheMouse(GtkWidget* widget);

// Keys pressed on window through the X server (xdotool), as a keyboard
// presses them, keys as xdotool names them ("Tab", "alt+s"); window is
// given the input focus first, as a window manager would give it to the
// window in front. False when they could not be pressed.
bool PressKeys(GtkWindow* window, const std::string& keys);

// Lays window out as it stands and draws it into a PNG file at path,
// creating the file's directory.
void SaveScreenshot(GtkWindow* window, const std::string& path);

// Each way in which the form's window and widgets differ from the form and
// its components (texts, visibility, enabled state, selection, progress,
// geometry at the form's scale), one per line; empty when they agree.
std::string Mismatches(const forms::Form& form);

// Each widget of window that reaches outside it, and each text drawn cut
// (a label narrower than its natural width, or its text reaching outside a
// widget that holds it), one per line; empty when everything is whole. A
// list's rows, which scroll, are not looked into.
std::string CutOrOutside(GtkWindow* window);
// The same for a form's window, but for the controls that the form itself
// places beyond its client area.
std::string CutOrOutside(const forms::Form& form);

// The message box or error box open now, if any.
GtkDialog* OpenDialog();
// The texts of a box's icon ("icon:<name>") and labels, '|' after each.
std::string DialogTexts(GtkDialog* dialog);

// The window of a form attached to the GTK backend.
GtkWindow* WindowOf(const forms::Form& form);

// The scale a form attached to the GTK backend is laid out at (the
// desktop's text scaling; 1 by default).
forms::gtk::LayoutScale ScaleOf(const forms::Form& form);

}  // namespace kst_test

// Apart from the other helpers: the X11 headers' macros (None, Bool) would
// clash with the form library's and the test framework's names.
// Declared in gtk_test_support.h, which this file cannot include.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace kst_test {

bool PressKeys(GtkWindow* window, const std::string& keys);

bool PressKeys(GtkWindow* window, const std::string& keys) {
  const auto xid = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window)));
  const std::string command = "xdotool windowmap --sync " + std::to_string(xid) +
                              " windowfocus --sync " + std::to_string(xid) + " key --delay 20 " +
                              keys;
  return std::system(command.c_str()) == 0;
}

}  // namespace kst_test

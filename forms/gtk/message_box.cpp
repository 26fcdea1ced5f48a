/*
 * Builds a GTK dialog for a DialogRequest, runs the caller's loop until the dialog is answered,
 * then destroys it and maps the answer to a ModalResult. OnResponse writes the answer into an
 * optional on this function's stack. The delete-event handler keeps the window alive, so a close
 * also arrives through response.
 */
#include "forms/gtk/message_box.h"

#include <optional>

#include "forms/gtk/fonts.h"
#include "forms/gtk/mnemonic.h"
#include "text/cp1252.h"

namespace forms::gtk {
namespace {

// The size of a message box's buttons on the platform the program was designed on.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

void OnResponse(GtkDialog* /*dialog*/, gint response, gpointer answer) {
  *static_cast<std::optional<gint>*>(answer) = response;
}

// The close box answers through "response"; the box stays until we destroy it.
gboolean KeepOnDelete(GtkWidget* /*dialog*/, GdkEvent* /*event*/, gpointer /*data*/) {
  return TRUE;
}

}  // namespace

ModalResult RunMessageBox(const DialogRequest& request, GtkWindow* owner, LayoutScale scale,
                          const std::function<void(const std::function<bool()>&)>& run_until) {
  GtkWidget* dialog = gtk_dialog_new();
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_style_context_add_class(gtk_widget_get_style_context(dialog), kWindowClass);
  gtk_window_set_title(window, text::Cp1252ToUtf8(request.caption).c_str());
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_modal(window, TRUE);
  // A hidden owner is not used as the parent; the box is centred on the screen instead.
  if (owner != nullptr && gtk_widget_get_visible(GTK_WIDGET(owner))) {
    gtk_window_set_transient_for(window, owner);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }

  // 12 design pixels of spacing and border: at factor 1.25 that is 15.
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, scale.Scaled(12));
  gtk_container_set_border_width(GTK_CONTAINER(row), static_cast<guint>(scale.Scaled(12)));
  GtkWidget* icon = gtk_image_new_from_icon_name(
      request.kind == MsgDlgType::Error ? "dialog-error" : "dialog-information",
      GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(icon, GTK_ALIGN_START);
  GtkWidget* text = gtk_label_new(text::Cp1252ToUtf8(request.text).c_str());
  gtk_label_set_xalign(GTK_LABEL(text), 0.0F);
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  // Long texts wrap at about 70 characters instead of widening the box.
  gtk_label_set_max_width_chars(GTK_LABEL(text), 70);
  gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);
  gtk_widget_show_all(row);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);

  for (const auto& [label, result] : request.button_labels) {
    // The response id is the button's ModalResult, so an answer casts straight back to its result.
    GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), MnemonicLabel(label).c_str(),
                                              static_cast<gint>(result));
    gtk_widget_set_size_request(button, scale.Scaled(kButtonWidth), scale.Scaled(kButtonHeight));
  }
  // Without buttons there is no default, and only the close box can answer.
  if (!request.button_labels.empty()) {
    const auto first = static_cast<gint>(request.button_labels.front().second);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), first);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), first));
  }

  // Announced as an alert: its caption, then its text, which a screen
  // reader finds in the box's label (a description saying it too would
  // have it read twice).
  atk_object_set_role(gtk_widget_get_accessible(dialog), ATK_ROLE_ALERT);

  std::optional<gint> answer;
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &answer);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(KeepOnDelete), nullptr);
  gtk_window_present(window);
  run_until([&answer] { return answer.has_value(); });
  // Destroyed before returning, so that OnResponse can no longer write to answer once this frame
  // is gone.
  gtk_widget_destroy(dialog);

  // Button ids are the results cast to gint. A negative id, such as the response GTK sends when
  // the box is closed, falls to the default below.
  if (*answer >= 0) return static_cast<ModalResult>(*answer);
  return request.buttons == MsgDlgButtons::YesNo ? ModalResult::No : ModalResult::Ok;
}

}  // namespace forms::gtk

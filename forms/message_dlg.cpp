/*
 * Builds a message box request from the application's dialog texts and hands it to the backend,
 * which shows the box and returns the answer. The buttons come from DialogButtons and the caption
 * from the kind.
 */
#include "forms/message_dlg.h"

#include "forms/application.h"

namespace forms {

std::vector<std::pair<std::string, ModalResult>> DialogButtons(const DialogTexts& texts,
                                                               MsgDlgButtons buttons) {
  // Yes comes before No, and the backend shows them in that order.
  if (buttons == MsgDlgButtons::YesNo)
    return {{texts.yes, ModalResult::Yes}, {texts.no, ModalResult::No}};
  return {{texts.ok, ModalResult::Ok}};
}

ModalResult MessageDlg(Application& application, const std::string& text, MsgDlgType kind,
                       MsgDlgButtons buttons, int /*help_context*/) {
  const DialogTexts& texts = application.GetDialogTexts();
  DialogRequest request;
  request.caption = kind == MsgDlgType::Error ? texts.error_caption : texts.information_caption;
  request.text = text;
  request.kind = kind;
  request.buttons = buttons;
  request.button_labels = DialogButtons(texts, buttons);
  return application.GetBackend().ShowDialog(request);
}

}  // namespace forms

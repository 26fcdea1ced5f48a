/*
 * Shows an about box whose texts come in two languages and whose two link labels open a web
 * address or a mail target. The constructor builds each child control, lets ApplyDesign place and
 * style them, then fills every caption for language 0 through UpdateTexts, which reads entry
 * Language of each TextPair. SetLanguage refreshes the texts only on a real change. Both link
 * labels share one BrowseUrl, so each click sets its URL just before running it.
 */
#include "about/Boiteapropos.h"

TFormAPropos* FormAPropos = nullptr;

TFormAPropos::TFormAPropos(forms::Application& application, platform::SystemServices& system)
    : forms::Form(application, "FormAPropos"),
      ButtonOk(this, "ButtonOk"),
      Image1(this, "Image1"),
      LabelAdresse(this, "LabelAdresse"),
      LabelCodeVille(this, "LabelCodeVille"),
      LabelPays(this, "LabelPays"),
      LabelTelephone(this, "LabelTelephone"),
      LabelTelecopie(this, "LabelTelecopie"),
      LabelNomSite(this, "LabelNomSite"),
      LabelMel(this, "LabelMel"),
      BrowseInternet(this, "BrowseInternet", system) {
  ApplyDesign();
  // Language must be a valid index before UpdateTexts reads the tables; 0 picks the first entry of
  // each pair.
  Language = 0;
  UpdateTexts();
}

void TFormAPropos::ApplyDesign() {
  SetClientSize(446, 207);
  SetBorderStyle(forms::BorderStyle::Dialog);
  SetPosition(forms::FormPosition::OwnerFormCenter);
  SetIcon("about_icon");

  ButtonOk.SetBounds(201, 168, 75, 25);
  ButtonOk.SetDefault(true);
  ButtonOk.SetTabOrder(0);
  ButtonOk.OnClick = [this](forms::Component* sender) { ButtonOkClick(sender); };

  Image1.SetBounds(0, 16, 441, 41);
  Image1.SetCenter(true);
  Image1.SetProportional(true);
  Image1.SetPicture("about_logo");

  LabelAdresse.SetBounds(16, 80, 0, 13);
  LabelCodeVille.SetBounds(16, 96, 0, 13);
  LabelPays.SetBounds(16, 112, 0, 13);
  LabelTelephone.SetBounds(240, 80, 0, 13);
  LabelTelecopie.SetBounds(240, 96, 0, 13);
  LabelNomSite.SetBounds(16, 136, 0, 13);
  LabelMel.SetBounds(240, 136, 0, 13);
  // Link labels: blue, underlined, 13 pixels high (10 pt), hand cursor.
  const forms::FontSpec link{
      .size = 10, .style = forms::FontStyles{.underline = true}, .color = forms::Color::Blue};
  for (forms::Label* label : {&LabelNomSite, &LabelMel}) {
    label->SetFont(link);
    label->SetCursor(forms::Cursor::HandPoint);
  }
  LabelNomSite.OnClick = [this](forms::Component* sender) { LabelNomSiteClick(sender); };
  LabelMel.OnClick = [this](forms::Component* sender) { LabelMelClick(sender); };
}

void TFormAPropos::SetLanguage(std::int32_t language) {
  // Each TextPair has two entries, so only 0 and 1 pass; SetLanguage(2) or repeating the current
  // language leaves every caption as it is.
  if (language < 0 || language > 1 || language == Language) return;
  Language = language;
  UpdateTexts();
}

void TFormAPropos::UpdateTexts() {
  SetCaption(AboutCaption[Language]);
  Image1.SetAccessibleName(AboutLogoName[Language]);
  ButtonOk.SetCaption(AboutButtonOk[Language]);
  LabelAdresse.SetCaption(AboutStreet[Language]);
  LabelCodeVille.SetCaption(AboutTown[Language]);
  LabelPays.SetCaption(AboutCountry[Language]);
  LabelTelephone.SetCaption(AboutPhone[Language]);
  LabelTelecopie.SetCaption(AboutFax[Language]);
  LabelNomSite.SetCaption(AboutWebSite[Language]);
  LabelMel.SetCaption(AboutMail[Language]);
}

void TFormAPropos::ButtonOkClick(forms::Component* /*sender*/) {
  Close();
}

void TFormAPropos::LabelNomSiteClick(forms::Component* sender) {
  // BrowseInternet is shared with LabelMelClick, so the URL is set on every click rather than once
  // at start-up.
  BrowseInternet.SetUrl(WebSiteAddress);
  BrowseInternet.ExecuteTarget(sender);
}

void TFormAPropos::LabelMelClick(forms::Component* sender) {
  BrowseInternet.SetUrl(MailTarget);
  BrowseInternet.ExecuteTarget(sender);
}

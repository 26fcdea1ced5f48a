#include "about/about_texts.h"

#include "forms/cp1252.h"

// Written in UTF-8; each text compiles to its Windows-1252 bytes.
using forms::operator""_cp1252;

// The maker's contact details, spliced into the texts at compile time (the
// converted literal is the whole concatenation).
#define KST_STREET "Rue des Tanneurs 14"_cp1252
#define KST_TOWN "4000 Liège"_cp1252
#define KST_PHONE "+32 4 221 47 50"_cp1252
#define KST_FAX "+32 4 221 47 59"_cp1252
#define KST_WEB "https://www.voranex.example"_cp1252
#define KST_MAIL "support@voranex.example"_cp1252

const TextPair AboutCaption = {"A propos de la mise à jour"_cp1252, "About update"_cp1252};
const TextPair AboutButtonOk = {"&Ok"_cp1252, "&Ok"_cp1252};
const TextPair AboutStreet = {KST_STREET, KST_STREET};
const TextPair AboutTown = {KST_TOWN, KST_TOWN};
const TextPair AboutCountry = {"Belgique"_cp1252, "Belgium"_cp1252};
const TextPair AboutPhone = {"Tél : " KST_PHONE, "Phone : " KST_PHONE};
const TextPair AboutFax = {"Télécopie  : " KST_FAX, "Fax : " KST_FAX};
const TextPair AboutWebSite = {"Site : " KST_WEB, "Site : " KST_WEB};
const TextPair AboutMail = {"Mèl : " KST_MAIL, "Mail : " KST_MAIL};

const char* const WebSiteAddress = KST_WEB;
const char* const MailTarget = "mailto: " KST_MAIL;

#undef KST_STREET
#undef KST_TOWN
#undef KST_PHONE
#undef KST_FAX
#undef KST_WEB
#undef KST_MAIL

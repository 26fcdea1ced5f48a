#include "about/about_texts.h"

#include "text/cp1252.h"

// Written in UTF-8; each text compiles to its Windows-1252 bytes.
using text::operator""_cp1252;

// The maker's contact details, spliced into the texts at compile time (the
// converted literal is the whole concatenation). Fictional, as the support
// number in the wizard's messages: numbers from the range set aside for
// fiction, a domain reserved for examples.
#define KST_STREET "14 rue des Tanneurs"_cp1252
#define KST_TOWN "75000 Paris"_cp1252
#define KST_PHONE "+33 1 99 00 42 42"_cp1252
#define KST_FAX "+33 1 99 00 42 43"_cp1252
#define KST_SITE "www.voranex.example"_cp1252
#define KST_MAIL "help@voranex.example"_cp1252

const TextPair AboutCaption = {"A propos de la mise à jour"_cp1252, "About update"_cp1252};
const TextPair AboutButtonOk = {"&Ok"_cp1252, "&Ok"_cp1252};
const TextPair AboutStreet = {KST_STREET, KST_STREET};
const TextPair AboutTown = {KST_TOWN, KST_TOWN};
const TextPair AboutCountry = {"France"_cp1252, "France"_cp1252};
const TextPair AboutPhone = {"Tél : " KST_PHONE, "Phone : " KST_PHONE};
const TextPair AboutFax = {"Télécopie  : " KST_FAX, "Fax : " KST_FAX};
const TextPair AboutWebSite = {"Site : " KST_SITE, "Site : " KST_SITE};
const TextPair AboutMail = {"Mèl : " KST_MAIL, "Mail : " KST_MAIL};

// What a screen reader calls the logo; never shown.
const TextPair AboutLogoName = {"Logo Voranex, instruments de mesure"_cp1252,
                                "Voranex logo, measuring instruments"_cp1252};

const char* const WebSiteAddress = "https://" KST_SITE;
const char* const MailTarget = "mailto: " KST_MAIL;

#undef KST_STREET
#undef KST_TOWN
#undef KST_PHONE
#undef KST_FAX
#undef KST_SITE
#undef KST_MAIL

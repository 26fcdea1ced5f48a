#pragma once
// The about box's texts, [French, English] each, written like the wizard's
// catalogue (text/text_pair.h), and the targets of its two link labels.

#include "text/text_pair.h"

extern const TextPair AboutCaption;
extern const TextPair AboutButtonOk;
extern const TextPair AboutStreet;
extern const TextPair AboutTown;
extern const TextPair AboutCountry;
extern const TextPair AboutPhone;
extern const TextPair AboutFax;
extern const TextPair AboutWebSite;
extern const TextPair AboutMail;
extern const TextPair AboutLogoName;  // what a screen reader calls the logo

// Link targets of the web site and e-mail labels.
extern const char* const WebSiteAddress;
extern const char* const MailTarget;

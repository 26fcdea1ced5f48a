/*
 * Checks the wizard's bilingual text catalogue in four ways: each format is filled with sample
 * arguments and compared whole, each stored text is converted from Windows-1252 to UTF-8 and
 * compared with a readable spelling, and each text's bytes are pinned by a 64-bit fingerprint. A
 * last test parses every format's conversions and requires them to be a prefix of the arguments
 * listed for it. The four local helpers Format, ToUtf8, Fingerprint and Conversions each serve one
 * test, and every TextPair is read as [0] for French and [1] for English. The tests share no state
 * and may run in any order.
 */
#include "wizard/text_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "about/about_texts.h"

namespace {

// The device name given for every %s in the formatting cases; it is plain ASCII, so the expected
// strings can spell it literally in both languages.
constexpr const char* kDevice = "Satellite de la KST90 SII";

// The catalogue's formats are data, so the check on literal formats can't
// see them; the placeholder test below does that job.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Output longer than 511 characters is cut to fit, and snprintf still ends it with a NUL, so the
  // string built on return is always complete up to that length; every expected output below is
  // shorter.
  char buffer[512];
  // The arguments are passed on by value with their own types, so each must match its conversion:
  // 3 and 5 are int for %i, 400000000UL is unsigned long for %lu, and 2.0 / 3.0 * 100 is a double
  // for %.1f. Arguments beyond those the format uses are evaluated and ignored, which the variant
  // refusal case relies on.
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Windows-1252 to UTF-8 for the letters the texts use (all in the Latin-1
// block); bytes 0x80-0x9F become U+FFFD so a stray one shows as a mismatch.
std::string ToUtf8(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    // Bytes below 0x80 are the same in both encodings and are copied unchanged.
    if (byte < 0x80) {
      out += *p;
    } else if (byte < 0xA0) {
      out += "\xEF\xBF\xBD";
    } else {
      // Bytes 0xA0 to 0xFF map to code points of the same value, which take two UTF-8 bytes; byte
      // >> 6 is 2 or 3, so the lead byte is 0xC2 or 0xC3, and 0xE9 becomes 0xC3 then 0xA9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      // The low six bits go into the continuation byte; 0xB0 gives 0xC2 0xB0, the degree sign in
      // "n°".
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

// Fills both languages with the same arguments and compares whole strings, so a changed wording
// and a moved or dropped placeholder both show up as a mismatch.
TEST(TextCatalogue, FormatsReadAsShownInBothLanguages) {
  // Takes the arguments as a pack and hands the same ones to both languages; with an empty pack,
  // as for the blank version line, Format gets the format alone.
  const auto both = [](const TextPair& pair, auto... args) {
    return std::vector<std::string>{Format(pair[0], args...), Format(pair[1], args...)};
  };
  // got is filled while the array is initialised, so every case is formatted before any check
  // runs. Worked numbers: %010lu pads 400000000 with one leading zero to ten digits, while
  // 4294967295, the largest 32-bit unsigned value, already fills all ten; 2/3 of 100 is 66.666...,
  // which %.1f rounds to 66.7, and 0.0 prints as 0.0.
  const struct {
    const char* label;
    std::vector<std::string> got;
    const char* french;
    const char* english;
  } cases[] = {
      {"version title", both(TitleUpdateVersion, 3, 5, kDevice),
       "Mise \xE0 jour V3.5 de votre Satellite de la KST90 SII",
       "Update V3.5 of Satellite de la KST90 SII"},
      {"step counter", both(StepCounter, 3, 10), "Etape n\xB0 3 sur 10", "Step n\xB0 3 of 10"},
      {"serial number padded", both(CheckSerialNumber, 400000000UL),
       "Le num\xE9ro de s\xE9rie de l'appareil est le : 0400000000",
       "Serial number of device is : 0400000000"},
      {"largest serial number", both(CheckSerialNumber, 4294967295UL),
       "Le num\xE9ro de s\xE9rie de l'appareil est le : 4294967295",
       "Serial number of device is : 4294967295"},
      {"progress two of three", both(ProgrammingProgress, 2.0 / 3.0 * 100),
       "Avancement de la mise \xE0 jour : 66.7 %", "Update progression : 66.7 %"},
      {"progress at start", both(ProgrammingProgress, 0.0),
       "Avancement de la mise \xE0 jour : 0.0 %", "Update progression : 0.0 %"},
      {"remaining time", both(WaitRemainingTime, kDevice, 28.5),
       "Le temps restant pour allumer votre Satellite de la KST90 SII est de 28.5 s.",
       "The remaining time to turn your Satellite de la KST90 SII is 28.5 s."},
      {"English transmission names no device", both(ProgrammingTransmission, kDevice),
       "Transmission du programme \xE0 votre Satellite de la KST90 SII", "Update in progess"},
      {"welcome title ends with a blank", both(TitleWelcome, kDevice),
       "Mise \xE0 jour de votre Satellite de la KST90 SII ",
       "Update foreword the Satellite de la KST90 SII "},
      {"variant refusal uses one of two names", both(MsgWrongVariant, kDevice, kDevice),
       "L'appareil n'est pas pour cette version de la mise \xE0 jour.\n\nVoulez vous faire la "
       "mise \xE0 jour sur d'autre Satellite de la KST90 SII ?",
       "This version of is not for this device.Do you want updating another Satellite de la "
       "KST90 SII?"},
      {"empty version line", both(CheckVersionBlank), "", ""},
  };
  // French and English are checked separately and tagged with the label, so one language failing
  // does not hide the other.
  for (const auto& c : cases) {
    EXPECT_EQ(c.got[0], c.french) << c.label;
    EXPECT_EQ(c.got[1], c.english) << c.label;
  }
}

// Stored texts are read as Windows-1252 and passed through ToUtf8 before the comparison, so the
// expected columns can be written readably; a stored text already in UTF-8 would have each of its
// multi-byte sequences converted a second time and would fail.
TEST(TextCatalogue, EveryTextReadsAsWrittenInUtf8) {
  // key only names the entry in the failure message; pair is a reference to the catalogue entry
  // itself.
  const struct {
    const char* key;
    const TextPair& pair;
    const char* french;
    const char* english;
  } texts[] = {
      {"LanguageNames", LanguageNames, "Français", "English"},
      {"TitleUpdateVersion", TitleUpdateVersion, "Mise à jour V%i.%i de votre %s",
       "Update V%i.%i of %s"},
      {"StepCounter", StepCounter, "Etape n° %i sur %i", "Step n° %i of %i"},
      {"ButtonQuit", ButtonQuit, "&Quitter", "E&xit"},
      {"ButtonPrevious", ButtonPrevious, "&Précédent", "&Before"},
      {"ButtonNext", ButtonNext, "&Suivant", "&Next"},
      {"ButtonConnect", ButtonConnect, "&Connexion", "&Connection"},
      {"ButtonAbout", ButtonAbout, "&A propos", "&About"},
      {"ButtonCancel", ButtonCancel, "&Annuler", "&Cancel"},
      {"ButtonYes", ButtonYes, "&Oui", "&Yes"},
      {"ButtonNo", ButtonNo, "&Non", "&No"},
      {"TitleUpdateDevice", TitleUpdateDevice, "Mise à jour du %s", "Update of your %s"},
      {"LanguageHeading", LanguageHeading, "Choix De la Langue", "Choice Of Language"},
      {"LanguagePrompt", LanguagePrompt, "Selectionnez la langue de votre choix parmi la liste :",
       "Select your language of choice among the list :"},
      {"WelcomeBenefits", WelcomeBenefits,
       "Cette mise à jour permet de bénéficier pleinement des dernières évolutions.",
       "This update allows you to take full advantage of recent developments."},
      {"TitleWelcome", TitleWelcome, "Mise à jour de votre %s ", "Update foreword the %s "},
      {"WelcomeGreeting", WelcomeGreeting, "Bonjour,", "Hello"},
      {"WelcomeLatestUpdate", WelcomeLatestUpdate,
       "Vous allez effectuer la dernière mise à jour en date sur votre %s.",
       "You are doing the last update of your %s."},
      {"WelcomePerformance", WelcomePerformance,
       "Celle-ci optimise les performances de votre appareil.",
       "It improves the performance of your device."},
      {"TitlePreparation", TitlePreparation, "Préparation de votre %s pour la mise à jour",
       "Preparation of %s for the update"},
      {"PreparationConnectCable", PreparationConnectCable,
       "Connecter le cordon de connexion PC sur votre %s",
       "To connect the serial cable and the pile to %s"},
      {"TitleConnection", TitleConnection, "Connexion de votre %s à l'ordinateur",
       "Connection of %s to the PC."},
      {"ConnectionConnectCable", ConnectionConnectCable,
       "Connecter le cordon de connexion à votre ordinateur",
       "To connect the serial cable to computer"},
      {"TitlePortChoice", TitlePortChoice, "Choix du port de communication",
       "Choice the serial communication"},
      {"PortChoicePrompt", PortChoicePrompt, "Sélectionner le port série connecté",
       "Select serial port"},
      {"NoSerialPort", NoSerialPort, "Pas de port serie", "No serial port"},
      {"TitleCheckAndLaunch", TitleCheckAndLaunch, "Vérification et lancement de la mise à jour.",
       "Checking and launching of the update "},
      {"LaunchCheckConnected", LaunchCheckConnected,
       "Vérifier que votre %s est bien connecté à l'ordinateur.",
       "Check your %s is connected to the computer."},
      {"LaunchSwitchOnAfterConnect", LaunchSwitchOnAfterConnect,
       "Après avoir cliqué sur <Connexion>, mettez en marche votre %s.",
       "After clicking <Connection> here, start your %s."},
      {"LaunchClickConnect", LaunchClickConnect,
       "Cliquer sur <Connexion> et mettre en marche votre %s.",
       "Click <Connection> here and start your %s."},
      {"TitleWaitConnection", TitleWaitConnection, "Attente de la Connexion",
       "Attent of the Connection"},
      {"WaitSwitchOn", WaitSwitchOn, "Mettre en marche votre %s.", "Turn on your %s."},
      {"WaitRemainingTime", WaitRemainingTime,
       "Le temps restant pour allumer votre %s est de %.1f s.",
       "The remaining time to turn your %s is %.1f s."},
      {"TitleDeviceCheck", TitleDeviceCheck, "Vérification de l'appareil",
       "Checking of the device"},
      {"CheckModelCorrect", CheckModelCorrect, "Le type de l'appareil est le bon.",
       "Correct device model."},
      {"CheckSerialNumber", CheckSerialNumber, "Le numéro de série de l'appareil est le : %010lu",
       "Serial number of device is : %010lu"},
      {"CheckVersionBlank", CheckVersionBlank, "", ""},
      {"CheckPreparingTransmission", CheckPreparingTransmission,
       "Préparation pour la transmission du programme", "Preparing to transmit the program."},
      {"TitleProgramming", TitleProgramming, "Programmation de votre %s", "Programming of %s"},
      {"ProgrammingProgress", ProgrammingProgress, "Avancement de la mise à jour : %.1f %%",
       "Update progression : %.1f %%"},
      {"ProgrammingTransmission", ProgrammingTransmission, "Transmission du programme à votre %s",
       "Update in progess"},
      {"TitleUpdateSucceeded", TitleUpdateSucceeded, "Mise à jour réussie", "Successful update"},
      {"SuccessUpdateAnother", SuccessUpdateAnother,
       "Voulez vous faire la mise à jour sur d'autre %s ?", "Do you want update another %s?"},
      {"MsgConnectionFailed", MsgConnectionFailed,
       "Echec à la connexion :\n   - Soit la %s n'a pas été connecté à l'ordinateur.\n  - Soit la "
       "%s n'a pas été mis en marche. \n  - Soit la port série sélectionné ne correspond pas au "
       "port connecté.\n\n  Dans ce dernier cas, sélectionner un autre port série dans la liste.\n",
       "Connect failled :\n\r  - Check the connection of the cordon.\n  - Check, if %s povered "
       "on.\n  - Check if the  selected serial port is corresponding to the connected serial "
       "port.\n  In that last case, select another serial port in the list.\n"},
      {"MsgWrongDevice", MsgWrongDevice,
       "L'appareil n'est pas un appareil (%s) pour cette mise à jour .\n\nVoulez vous faire la "
       "mise à jour sur d'autre %s ?",
       "The device is  not a %s for this update.\n\nDo you want updating another %s?"},
      {"MsgWrongVariant", MsgWrongVariant,
       "L'appareil n'est pas pour cette version de la mise à jour.\n\nVoulez vous faire la mise à "
       "jour sur d'autre %s ?",
       "This version of is not for this device.Do you want updating another %s?"},
      {"MsgInvalidSerialNumber", MsgInvalidSerialNumber,
       "Le numéro de série de l'appareil n'est pas valide.\n\nContacter notre service technique "
       "(tél. : +33 1 99 00 42 42.\n\nVoulez vous faire la mise à jour sur d'autre %s ?",
       "Invalid serial number.\n\n\rContact our technical support on "
       "help@voranex.example.\n\n\rDo you want updating another %s?"},
      {"MsgAlreadyUpdated", MsgAlreadyUpdated,
       "Votre %s a déjà cette mise à jour.\n\nVoulez vous faire la mise à jour sur d'autre %s ?",
       "Update already installed\n\rDo you want updating another %s?"},
      {"MsgNewerInstalled", MsgNewerInstalled,
       "Votre %s a une mise à jour plus récente.\n\nVoulez vous faire la mise à jour sur d'autre "
       "%s ?",
       "Your %s has a more recently installed.Do you want updating another %s?"},
      {"MsgIncompatibleFirmware", MsgIncompatibleFirmware,
       "L'appareil %s ne peut pas être mis à jour. \nLe logiciel de l'appareil  a un version du "
       "logiciel incopmpatible avec la mise à jour.\n\nContacter notre service technique (tél. : "
       "+33 1 99 00 42 42.\n\nVoulez vous faire la mise à jour sur d'autre %s ?",
       "The %s cannot updated\nThe firmware of the device is not compatible with the "
       "update.\n\rContact our technical support on help@voranex.example.\n\n\rDo you want "
       "updating another %s?"},
      {"MsgTransmissionFailed", MsgTransmissionFailed,
       "Un Problème de transmission s'est produit.\n\nPour essayer une nouvelle fois, vous devez "
       "d'abord : \n   Déconnecter puis reconnecter la pile et faire une nouvelle "
       "tentative.\n\nVoulez vous essayer de nouveau ?",
       "Transmission failure is happenned.\n\nFor trying again, first you must power off then "
       "power on the deviceWould you try again?"},
  };
  // Both languages are checked for every row, so each row must give a French and an English
  // spelling even where they are equal, as for the blank version line.
  for (const auto& t : texts) {
    EXPECT_EQ(ToUtf8(t.pair[0]), t.french) << t.key;
    EXPECT_EQ(ToUtf8(t.pair[1]), t.english) << t.key;
  }
}

// FNV-1a over a text's bytes.
std::uint64_t Fingerprint(const char* text) {
  // FNV-1a, 64-bit: start from the offset basis and, for each byte, XOR it in and then multiply by
  // the FNV prime.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char* p = text; *p != '\0'; ++p) {
    // Bytes are widened as unsigned char, so values from 0x80 up are not sign-extended before the
    // XOR.
    hash ^= static_cast<unsigned char>(*p);
    hash *= 0x100000001b3ULL;
  }
  // With no bytes the loop never runs and the starting value comes back, so an empty text's
  // expected fingerprint is the offset basis itself.
  return hash;
}

// Where the UTF-8 test compares readable spellings, this one pins every byte through a hash, so a
// change in spacing, line breaks or characters that do not show also fails; it also covers the
// about box texts and the message-box captions and buttons, which the UTF-8 test does not.
TEST(TextCatalogue, EveryTextKeepsTheWindows1252BytesItAlwaysHad) {
  // Fingerprints taken from the texts as they were spelled in Windows-1252
  // escapes, before they were written in UTF-8. Changed since on purpose:
  // the maker's address, numbers, web site line and e-mail address (in the
  // about box and the English messages), made fictional and short.
  const forms::DialogTexts boxes = MessageBoxTexts();
  // Entries that are single strings pass the same pointer in both columns. The message-box rows
  // pass c_str() of members of boxes, which stays alive until the loop at the end has run. The
  // rows for its Yes and No expect the same fingerprints as the French ButtonYes and ButtonNo.
  const struct {
    const char* key;
    const char* french;
    const char* english;
    std::uint64_t french_fingerprint;
    std::uint64_t english_fingerprint;
  } texts[] = {
      {"LanguageNames", LanguageNames[0], LanguageNames[1], 0xd447a36d6aeb81f6ULL,
       0x4caed5b7a7e5d89bULL},
      {"TitleUpdateVersion", TitleUpdateVersion[0], TitleUpdateVersion[1], 0xae0427bd57f022deULL,
       0xab58180d9101b07fULL},
      {"StepCounter", StepCounter[0], StepCounter[1], 0x63f49ea37f513764ULL, 0xd8fef5b793a2e1c2ULL},
      {"ButtonQuit", ButtonQuit[0], ButtonQuit[1], 0x6980c18b98251ecdULL, 0x61cd7bcbbb0bfe13ULL},
      {"ButtonPrevious", ButtonPrevious[0], ButtonPrevious[1], 0x68a97447bdc81affULL,
       0x6bb9d8b792c72252ULL},
      {"ButtonNext", ButtonNext[0], ButtonNext[1], 0xce8b4df4ec234c2bULL, 0xb4e42b38ad19dca4ULL},
      {"ButtonConnect", ButtonConnect[0], ButtonConnect[1], 0xa5de3f350198c2d8ULL,
       0x97f3dd17b2ed2e95ULL},
      {"ButtonAbout", ButtonAbout[0], ButtonAbout[1], 0xd13fb95a74d03df3ULL, 0xb96597ddff22dd82ULL},
      {"ButtonCancel", ButtonCancel[0], ButtonCancel[1], 0xa12625578dffe61eULL,
       0x4517af6b779327f7ULL},
      {"ButtonYes", ButtonYes[0], ButtonYes[1], 0x1ef0f165568b9474ULL, 0x5f506564e9b488c4ULL},
      {"ButtonNo", ButtonNo[0], ButtonNo[1], 0x268af7655a8d4c20ULL, 0xb39d5517c5f2330eULL},
      {"TitleUpdateDevice", TitleUpdateDevice[0], TitleUpdateDevice[1], 0x44e6138e9fde05b4ULL,
       0x3c78798e57f52638ULL},
      {"LanguageHeading", LanguageHeading[0], LanguageHeading[1], 0x9699b6bafa152f66ULL,
       0x8924e2efae3d75cfULL},
      {"LanguagePrompt", LanguagePrompt[0], LanguagePrompt[1], 0xf95ea93cde99f60aULL,
       0x123dea7fc843242dULL},
      {"WelcomeBenefits", WelcomeBenefits[0], WelcomeBenefits[1], 0x8f544d6d82ce0299ULL,
       0x1aedb32fe56d2511ULL},
      {"TitleWelcome", TitleWelcome[0], TitleWelcome[1], 0xbb640dafd9dbcdb0ULL,
       0x0af900d1fe77e939ULL},
      {"WelcomeGreeting", WelcomeGreeting[0], WelcomeGreeting[1], 0x69a2c075cc8153e4ULL,
       0x63f0bfacf2c00f6bULL},
      {"WelcomeLatestUpdate", WelcomeLatestUpdate[0], WelcomeLatestUpdate[1], 0x4c083f4eefd1bf68ULL,
       0x909e6587df63fa85ULL},
      {"WelcomePerformance", WelcomePerformance[0], WelcomePerformance[1], 0x5d75bf5c51a21fe5ULL,
       0xee456fd94dd786f8ULL},
      {"TitlePreparation", TitlePreparation[0], TitlePreparation[1], 0x6b6ccad658a5e084ULL,
       0xa8020a998624d612ULL},
      {"PreparationConnectCable", PreparationConnectCable[0], PreparationConnectCable[1],
       0xbb0c5e48d268ecf7ULL, 0xcad50da0e1a2fa47ULL},
      {"TitleConnection", TitleConnection[0], TitleConnection[1], 0x514b4ee74d28905dULL,
       0xafa9ce75b53e2f8dULL},
      {"ConnectionConnectCable", ConnectionConnectCable[0], ConnectionConnectCable[1],
       0x2ef8e2709403995dULL, 0x66db3b367d982cd4ULL},
      {"TitlePortChoice", TitlePortChoice[0], TitlePortChoice[1], 0xf24526bcd96bdcb3ULL,
       0x0e6b080433fd9e33ULL},
      {"PortChoicePrompt", PortChoicePrompt[0], PortChoicePrompt[1], 0x942272c9db985f0dULL,
       0xb8de1359da763082ULL},
      {"NoSerialPort", NoSerialPort[0], NoSerialPort[1], 0xfb14866eca2b7751ULL,
       0x11eead51a1ac00c1ULL},
      {"TitleCheckAndLaunch", TitleCheckAndLaunch[0], TitleCheckAndLaunch[1], 0x0840ab094c9b994eULL,
       0x849a87adb32638d6ULL},
      {"LaunchCheckConnected", LaunchCheckConnected[0], LaunchCheckConnected[1],
       0x8576bb19003a0db5ULL, 0xf9176324a6cb63c4ULL},
      {"LaunchSwitchOnAfterConnect", LaunchSwitchOnAfterConnect[0], LaunchSwitchOnAfterConnect[1],
       0x5d669ddd79696562ULL, 0xcd9bb77f22f2573eULL},
      {"LaunchClickConnect", LaunchClickConnect[0], LaunchClickConnect[1], 0x5e482c09633b1d38ULL,
       0x1d2fcfa9bc36d36bULL},
      {"TitleWaitConnection", TitleWaitConnection[0], TitleWaitConnection[1], 0x9bac30d7f568e015ULL,
       0x9c73dda1afe5a2dbULL},
      {"WaitSwitchOn", WaitSwitchOn[0], WaitSwitchOn[1], 0x86ffd24571eb584fULL,
       0x4e2c117bd6fdfae8ULL},
      {"WaitRemainingTime", WaitRemainingTime[0], WaitRemainingTime[1], 0xca282ce0b7a7f450ULL,
       0xdda74660c7559929ULL},
      {"TitleDeviceCheck", TitleDeviceCheck[0], TitleDeviceCheck[1], 0x2e485c2c4b592e10ULL,
       0x949b8c762101d7e9ULL},
      {"CheckModelCorrect", CheckModelCorrect[0], CheckModelCorrect[1], 0x3c47f533f59d3432ULL,
       0xa3e9d5e8e7b97492ULL},
      {"CheckSerialNumber", CheckSerialNumber[0], CheckSerialNumber[1], 0x1d766e6d5bd4d36fULL,
       0x4e807a154f67ab22ULL},
      {"CheckVersionBlank", CheckVersionBlank[0], CheckVersionBlank[1], 0xcbf29ce484222325ULL,
       0xcbf29ce484222325ULL},
      {"CheckPreparingTransmission", CheckPreparingTransmission[0], CheckPreparingTransmission[1],
       0xda86418548959ca6ULL, 0x82c652619989d1c7ULL},
      {"TitleProgramming", TitleProgramming[0], TitleProgramming[1], 0x98a0152b32dc666aULL,
       0x297d7d2678d5756dULL},
      {"ProgrammingProgress", ProgrammingProgress[0], ProgrammingProgress[1], 0x63b1993a6ba20d7dULL,
       0x2ef45996530decf3ULL},
      {"ProgrammingTransmission", ProgrammingTransmission[0], ProgrammingTransmission[1],
       0x8cb079a6cf6c562aULL, 0x836b145801d82b6aULL},
      {"TitleUpdateSucceeded", TitleUpdateSucceeded[0], TitleUpdateSucceeded[1],
       0xbbeadd10323ef835ULL, 0x517a14c612be5500ULL},
      {"SuccessUpdateAnother", SuccessUpdateAnother[0], SuccessUpdateAnother[1],
       0x920c5a3f3bae32faULL, 0xab5159682d272952ULL},
      {"MsgConnectionFailed", MsgConnectionFailed[0], MsgConnectionFailed[1], 0xccc5b839b8f82c6bULL,
       0x79d5875fdd2f1db4ULL},
      {"MsgWrongDevice", MsgWrongDevice[0], MsgWrongDevice[1], 0x6c6af753b0f60889ULL,
       0x2d0c721b6dcab9c4ULL},
      {"MsgWrongVariant", MsgWrongVariant[0], MsgWrongVariant[1], 0x5a7fb1e55f29721fULL,
       0x122186a25b24784cULL},
      {"MsgInvalidSerialNumber", MsgInvalidSerialNumber[0], MsgInvalidSerialNumber[1],
       0x969974a985df40e5ULL, 0x0d1dec8b5f2be9e6ULL},
      {"MsgAlreadyUpdated", MsgAlreadyUpdated[0], MsgAlreadyUpdated[1], 0x5447e4d4af6b3a65ULL,
       0x5c58061e67bf3c43ULL},
      {"MsgNewerInstalled", MsgNewerInstalled[0], MsgNewerInstalled[1], 0x426aea9f6c1d9dc3ULL,
       0x18152fdd2a065ffeULL},
      {"MsgIncompatibleFirmware", MsgIncompatibleFirmware[0], MsgIncompatibleFirmware[1],
       0xb08d50c7be66908eULL, 0xe72cbfc760702620ULL},
      {"MsgTransmissionFailed", MsgTransmissionFailed[0], MsgTransmissionFailed[1],
       0x36342bdc56d163c5ULL, 0x3197d5f73492fac2ULL},
      {"AboutCaption", AboutCaption[0], AboutCaption[1], 0xa3696a410e7feba7ULL,
       0x019a7ae1f5cb9ff3ULL},
      {"AboutButtonOk", AboutButtonOk[0], AboutButtonOk[1], 0xb39a3117c5efc00bULL,
       0xb39a3117c5efc00bULL},
      {"AboutStreet", AboutStreet[0], AboutStreet[1], 0x113092c9057c4992ULL, 0x113092c9057c4992ULL},
      {"AboutTown", AboutTown[0], AboutTown[1], 0x0b02e9ce0b1e852cULL, 0x0b02e9ce0b1e852cULL},
      {"AboutCountry", AboutCountry[0], AboutCountry[1], 0x197fa224d16dfb3aULL,
       0x197fa224d16dfb3aULL},
      {"AboutPhone", AboutPhone[0], AboutPhone[1], 0x4fe287ace19b2832ULL, 0x568ef6f8fb6a531bULL},
      {"AboutFax", AboutFax[0], AboutFax[1], 0x9af79b228947bc7aULL, 0xa311281fc74b35d7ULL},
      {"AboutWebSite", AboutWebSite[0], AboutWebSite[1], 0x1790ef172b110f9cULL,
       0x1790ef172b110f9cULL},
      {"AboutMail", AboutMail[0], AboutMail[1], 0x829ab296b520a310ULL, 0xce401322afbf65f6ULL},
      {"WebSiteAddress", WebSiteAddress, WebSiteAddress, 0xd00d2ec8072979e2ULL,
       0xd00d2ec8072979e2ULL},
      {"MailTarget", MailTarget, MailTarget, 0x4abf7e19fd428d63ULL, 0x4abf7e19fd428d63ULL},
      {"QuitHint", QuitHint, QuitHint, 0x367e72ec84370351ULL, 0x367e72ec84370351ULL},
      {"DialogCaptionError", boxes.error_caption.c_str(), boxes.error_caption.c_str(),
       0xe67ae86332ee7cb8ULL, 0xe67ae86332ee7cb8ULL},
      {"DialogCaptionInformation", boxes.information_caption.c_str(),
       boxes.information_caption.c_str(), 0x1eaccbf2d6af8ab5ULL, 0x1eaccbf2d6af8ab5ULL},
      {"DialogButtonOk", boxes.ok.c_str(), boxes.ok.c_str(), 0x091d3d07b5b3076fULL,
       0x091d3d07b5b3076fULL},
      {"DialogButtonYes", boxes.yes.c_str(), boxes.yes.c_str(), 0x1ef0f165568b9474ULL,
       0x1ef0f165568b9474ULL},
      {"DialogButtonNo", boxes.no.c_str(), boxes.no.c_str(), 0x268af7655a8d4c20ULL,
       0x268af7655a8d4c20ULL},
  };
  // Each failure prints the text itself after the key, so the changed bytes can be read straight
  // from the output.
  for (const auto& t : texts) {
    EXPECT_EQ(Fingerprint(t.french), t.french_fingerprint) << t.key << " French: " << t.french;
    EXPECT_EQ(Fingerprint(t.english), t.english_fingerprint) << t.key << " English: " << t.english;
  }
}

// The conversions of a format, in order: 's', 'i', 'f' or 'u' (%010lu).
std::string Conversions(const char* format) {
  // One letter per conversion, in order of appearance, which is the order in which the conversions
  // take their arguments.
  std::string kinds;
  for (const char* p = format; *p != '\0'; ++p) {
    // Only a percent sign can start a conversion; any other character is literal text.
    if (*p != '%') continue;
    // Steps onto the character after '%'; if the format ends on a '%', p now points at the NUL,
    // the scan below stops at once and '?' is returned.
    ++p;
    // A doubled percent prints one '%' and takes no argument; the loop's ++p then moves past the
    // second one, so "%.1f %%" yields just "f".
    if (*p == '%') continue;
    while (*p != '\0' && std::string("sifu").find(*p) == std::string::npos) ++p;
    // A '%' that no recognised letter follows before the end gives '?', which matches no letter in
    // any passed string and so fails the check.
    if (*p == '\0') return kinds + '?';
    // Flags, width, precision and length have been skipped by the while above; for "%010lu" it
    // passes over '0', '1', '0' and 'l' and records 'u'.
    kinds += *p;
  }
  // A format without conversions yields an empty string.
  return kinds;
}

// Each text is parsed in both languages, and its conversions must equal the prefix of the same
// length of what is passed; extra arguments are ignored by printf, but a missing or differently
// typed one is not allowed.
TEST(TextCatalogue, NoFormatNeedsMoreThanItsCallersPass) {
  // What the callers pass, in order; a format may use a prefix of it.
  const struct {
    const char* key;
    const TextPair& pair;
    const char* passed;
  } uses[] = {
      {"TitleUpdateVersion", TitleUpdateVersion, "iis"},
      {"StepCounter", StepCounter, "ii"},
      {"TitleUpdateDevice", TitleUpdateDevice, "s"},
      {"TitleWelcome", TitleWelcome, "s"},
      {"WelcomeLatestUpdate", WelcomeLatestUpdate, "s"},
      {"TitlePreparation", TitlePreparation, "s"},
      {"PreparationConnectCable", PreparationConnectCable, "s"},
      {"TitleConnection", TitleConnection, "s"},
      {"LaunchCheckConnected", LaunchCheckConnected, "s"},
      {"LaunchSwitchOnAfterConnect", LaunchSwitchOnAfterConnect, "s"},
      {"LaunchClickConnect", LaunchClickConnect, "s"},
      {"WaitSwitchOn", WaitSwitchOn, "s"},
      {"WaitRemainingTime", WaitRemainingTime, "sf"},
      {"CheckSerialNumber", CheckSerialNumber, "u"},
      {"TitleProgramming", TitleProgramming, "s"},
      {"ProgrammingProgress", ProgrammingProgress, "f"},
      {"ProgrammingTransmission", ProgrammingTransmission, "s"},
      {"SuccessUpdateAnother", SuccessUpdateAnother, "s"},
      {"MsgConnectionFailed", MsgConnectionFailed, "ss"},
      {"MsgWrongDevice", MsgWrongDevice, "ss"},
      {"MsgWrongVariant", MsgWrongVariant, "ss"},
      {"MsgInvalidSerialNumber", MsgInvalidSerialNumber, "s"},
      {"MsgAlreadyUpdated", MsgAlreadyUpdated, "ss"},
      {"MsgNewerInstalled", MsgNewerInstalled, "ss"},
      {"MsgIncompatibleFirmware", MsgIncompatibleFirmware, "ss"},
      // Texts shown as stored: no placeholder at all.
      {"ButtonQuit", ButtonQuit, ""},
      {"ButtonPrevious", ButtonPrevious, ""},
      {"ButtonNext", ButtonNext, ""},
      {"ButtonConnect", ButtonConnect, ""},
      {"ButtonAbout", ButtonAbout, ""},
      {"ButtonCancel", ButtonCancel, ""},
      {"ButtonYes", ButtonYes, ""},
      {"ButtonNo", ButtonNo, ""},
      {"LanguageHeading", LanguageHeading, ""},
      {"LanguagePrompt", LanguagePrompt, ""},
      {"WelcomeBenefits", WelcomeBenefits, ""},
      {"WelcomeGreeting", WelcomeGreeting, ""},
      {"WelcomePerformance", WelcomePerformance, ""},
      {"ConnectionConnectCable", ConnectionConnectCable, ""},
      {"TitlePortChoice", TitlePortChoice, ""},
      {"PortChoicePrompt", PortChoicePrompt, ""},
      {"NoSerialPort", NoSerialPort, ""},
      {"TitleCheckAndLaunch", TitleCheckAndLaunch, ""},
      {"TitleWaitConnection", TitleWaitConnection, ""},
      {"TitleDeviceCheck", TitleDeviceCheck, ""},
      {"CheckModelCorrect", CheckModelCorrect, ""},
      {"CheckVersionBlank", CheckVersionBlank, ""},
      {"CheckPreparingTransmission", CheckPreparingTransmission, ""},
      {"TitleUpdateSucceeded", TitleUpdateSucceeded, ""},
      {"MsgTransmissionFailed", MsgTransmissionFailed, ""},
      {"LanguageNames", LanguageNames, ""},
  };
  for (const auto& use : uses) {
    for (int language = 0; language < 2; ++language) {
      // Language 0 is the French text of the pair and 1 the English one.
      const std::string kinds = Conversions(use.pair[language]);
      // substr clamps its length to the passed string, so a format with more conversions than are
      // passed compares the longer kinds with the whole passed string and fails. For
      // WaitRemainingTime ("sf"), a format taking %s then %.1f gives "sf" and passes, one taking
      // %.1f then %s gives "fs" and fails, and one taking only %s gives "s", a prefix, and passes.
      EXPECT_EQ(std::string(use.passed).substr(0, kinds.size()), kinds)
          << use.key << " language " << language;
    }
  }
}

}  // namespace

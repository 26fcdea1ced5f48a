/*
 * Holds every text the wizard shows, each as a TextPair with the French text first and the English
 * second, from which the form picks one by Language. Each text is converted to Windows-1252 at
 * compile time by the _cp1252 literal. The file ends with the screen-reader names, a lone French
 * quit hint, and the captions of the message boxes.
 */
#include "wizard/text_catalogue.h"

#include "text/cp1252.h"

// Written in UTF-8; each text compiles to its Windows-1252 bytes.
using text::operator""_cp1252;

// Both language names are stored as one pair, like every other text in this file.
const TextPair LanguageNames = {"Français"_cp1252, "English"_cp1252};

// The format takes two integers and then a string; for example, 3 and 5 give "V3.5".
const TextPair TitleUpdateVersion = {"Mise à jour V%i.%i de votre %s"_cp1252,
                                     "Update V%i.%i of %s"_cp1252};

// The format takes two integers in order; for example, 7 and 10 give "Step n° 7 of 10".
const TextPair StepCounter = {"Etape n° %i sur %i"_cp1252, "Step n° %i of %i"_cp1252};

// The character after & is the button's access key: Alt+Q in French and Alt+X in English.
const TextPair ButtonQuit = {"&Quitter"_cp1252, "E&xit"_cp1252};

// The access key is P in French and B in English.
const TextPair ButtonPrevious = {"&Précédent"_cp1252, "&Before"_cp1252};

// The access key is S in French and N in English.
const TextPair ButtonNext = {"&Suivant"_cp1252, "&Next"_cp1252};

// This is the button that the launch texts name as <Connexion> and <Connection>, so renaming it
// means rewording those texts too.
const TextPair ButtonConnect = {"&Connexion"_cp1252, "&Connection"_cp1252};

const TextPair ButtonAbout = {"&A propos"_cp1252, "&About"_cp1252};

const TextPair ButtonCancel = {"&Annuler"_cp1252, "&Cancel"_cp1252};

// These letters match the Yes and No captions that MessageBoxTexts gives the boxes.
const TextPair ButtonYes = {"&Oui"_cp1252, "&Yes"_cp1252};

const TextPair ButtonNo = {"&Non"_cp1252, "&No"_cp1252};

// The single %s takes a string argument.
const TextPair TitleUpdateDevice = {"Mise à jour du %s"_cp1252, "Update of your %s"_cp1252};

const TextPair LanguageHeading = {"Choix De la Langue"_cp1252, "Choice Of Language"_cp1252};

const TextPair LanguagePrompt = {"Selectionnez la langue de votre choix parmi la liste :"_cp1252,
                                 "Select your language of choice among the list :"_cp1252};

const TextPair WelcomeBenefits = {
    "Cette mise à jour permet de bénéficier pleinement des dernières évolutions."_cp1252,
    "This update allows you to take full advantage of recent developments."_cp1252};

// The trailing space is part of the text in both languages.
const TextPair TitleWelcome = {"Mise à jour de votre %s "_cp1252, "Update foreword the %s "_cp1252};

const TextPair WelcomeGreeting = {"Bonjour,"_cp1252, "Hello"_cp1252};

const TextPair WelcomeLatestUpdate = {
    "Vous allez effectuer la dernière mise à jour en date sur votre %s."_cp1252,
    "You are doing the last update of your %s."_cp1252};

const TextPair WelcomePerformance = {"Celle-ci optimise les performances de votre appareil."_cp1252,
                                     "It improves the performance of your device."_cp1252};

const TextPair TitlePreparation = {"Préparation de votre %s pour la mise à jour"_cp1252,
                                   "Preparation of %s for the update"_cp1252};

// The French text has one %s and the English text one as well, so both take a single string.
const TextPair PreparationConnectCable = {"Connecter le cordon de connexion PC sur votre %s"_cp1252,
                                          "To connect the serial cable and the pile to %s"_cp1252};

const TextPair TitleConnection = {"Connexion de votre %s à l'ordinateur"_cp1252,
                                  "Connection of %s to the PC."_cp1252};

const TextPair ConnectionConnectCable = {
    "Connecter le cordon de connexion à votre ordinateur"_cp1252,
    "To connect the serial cable to computer"_cp1252};

const TextPair TitlePortChoice = {"Choix du port de communication"_cp1252,
                                  "Choice the serial communication"_cp1252};

const TextPair PortChoicePrompt = {"Sélectionner le port série connecté"_cp1252,
                                   "Select serial port"_cp1252};

const TextPair NoSerialPort = {"Pas de port serie"_cp1252, "No serial port"_cp1252};

const TextPair TitleCheckAndLaunch = {"Vérification et lancement de la mise à jour."_cp1252,
                                      "Checking and launching of the update "_cp1252};

const TextPair LaunchCheckConnected = {
    "Vérifier que votre %s est bien connecté à l'ordinateur."_cp1252,
    "Check your %s is connected to the computer."_cp1252};

// <Connexion> and <Connection> name the button by its ButtonConnect caption without its &.
const TextPair LaunchSwitchOnAfterConnect = {
    "Après avoir cliqué sur <Connexion>, mettez en marche votre %s."_cp1252,
    "After clicking <Connection> here, start your %s."_cp1252};

const TextPair LaunchClickConnect = {"Cliquer sur <Connexion> et mettre en marche votre %s."_cp1252,
                                     "Click <Connection> here and start your %s."_cp1252};

const TextPair TitleWaitConnection = {"Attente de la Connexion"_cp1252,
                                      "Attent of the Connection"_cp1252};

const TextPair WaitSwitchOn = {"Mettre en marche votre %s."_cp1252, "Turn on your %s."_cp1252};

// The %s is filled with Link.DeviceName() and the %.1f with the seconds left. For example, after 4
// ticks the seconds left are 30 − 4 × 1.5 = 24.0, shown as "24.0 s".
const TextPair WaitRemainingTime = {"Le temps restant pour allumer votre %s est de %.1f s."_cp1252,
                                    "The remaining time to turn your %s is %.1f s."_cp1252};

const TextPair TitleDeviceCheck = {"Vérification de l'appareil"_cp1252,
                                   "Checking of the device"_cp1252};

const TextPair CheckModelCorrect = {"Le type de l'appareil est le bon."_cp1252,
                                    "Correct device model."_cp1252};

// %010lu pads to ten digits with zeros, so serial 400000123 shows as "0400000123". The sequencer
// casts the serial to unsigned long to match the lu.
const TextPair CheckSerialNumber = {"Le numéro de série de l'appareil est le : %010lu"_cp1252,
                                    "Serial number of device is : %010lu"_cp1252};

const TextPair CheckVersionBlank = {""_cp1252, ""_cp1252};

const TextPair CheckPreparingTransmission = {"Préparation pour la transmission du programme"_cp1252,
                                             "Preparing to transmit the program."_cp1252};

const TextPair TitleProgramming = {"Programmation de votre %s"_cp1252, "Programming of %s"_cp1252};

// %% prints a literal percent sign. The sequencer passes done / rows × 100, so 50 rows done of 200
// show "25.0 %".
const TextPair ProgrammingProgress = {"Avancement de la mise à jour : %.1f %%"_cp1252,
                                      "Update progression : %.1f %%"_cp1252};

const TextPair ProgrammingTransmission = {"Transmission du programme à votre %s"_cp1252,
                                          "Update in progess"_cp1252};

const TextPair TitleUpdateSucceeded = {"Mise à jour réussie"_cp1252, "Successful update"_cp1252};

const TextPair SuccessUpdateAnother = {"Voulez vous faire la mise à jour sur d'autre %s ?"_cp1252,
                                       "Do you want update another %s?"_cp1252};

// From here on come the boxes that outcome_dialogs.cpp names for each outcome, and each %s in them
// is filled with the device name. Strings written side by side join into one text.
const TextPair MsgConnectionFailed = {
    "Echec à la connexion :\n"_cp1252
    "   - Soit la %s n'a pas été connecté à l'ordinateur.\n"_cp1252
    "  - Soit la %s n'a pas été mis en marche. \n"_cp1252
    "  - Soit la port série sélectionné ne correspond pas au port connecté.\n"_cp1252
    "\n"_cp1252
    "  Dans ce dernier cas, sélectionner un autre port série dans la liste.\n"_cp1252,
    "Connect failled :\n"_cp1252
    "\r  - Check the connection of the cordon.\n"_cp1252
    "  - Check, if %s povered on.\n"_cp1252
    "  - Check if the  selected serial port is corresponding to the connected serial port.\n"_cp1252
    "  In that last case, select another serial port in the list.\n"_cp1252};

// The closing question fits the box's Yes and No buttons, which outcome_dialogs.cpp gives every
// refusal.
const TextPair MsgWrongDevice = {
    "L'appareil n'est pas un appareil (%s) pour cette mise à jour .\n"_cp1252
    "\n"_cp1252
    "Voulez vous faire la mise à jour sur d'autre %s ?"_cp1252,
    "The device is  not a %s for this update.\n"_cp1252
    "\n"_cp1252
    "Do you want updating another %s?"_cp1252};

const TextPair MsgWrongVariant = {
    "L'appareil n'est pas pour cette version de la mise à jour.\n"_cp1252
    "\n"_cp1252
    "Voulez vous faire la mise à jour sur d'autre %s ?"_cp1252,
    "This version of is not for this device.Do you want updating another %s?"_cp1252};

// Each line is its own _cp1252 literal, and adjacent literals are joined into a single text.
const TextPair MsgInvalidSerialNumber = {
    "Le numéro de série de l'appareil n'est pas valide.\n"_cp1252
    "\n"_cp1252
    "Contacter notre service technique (tél. : +33 1 99 00 42 42.\n"_cp1252
    "\n"_cp1252
    "Voulez vous faire la mise à jour sur d'autre %s ?"_cp1252,
    "Invalid serial number.\n"_cp1252
    "\n"_cp1252
    "\rContact our technical support on help@voranex.example.\n"_cp1252
    "\n"_cp1252
    "\rDo you want updating another %s?"_cp1252};

const TextPair MsgAlreadyUpdated = {
    "Votre %s a déjà cette mise à jour.\n"_cp1252
    "\n"_cp1252
    "Voulez vous faire la mise à jour sur d'autre %s ?"_cp1252,
    "Update already installed\n"_cp1252
    "\rDo you want updating another %s?"_cp1252};

const TextPair MsgNewerInstalled = {
    "Votre %s a une mise à jour plus récente.\n"_cp1252
    "\n"_cp1252
    "Voulez vous faire la mise à jour sur d'autre %s ?"_cp1252,
    "Your %s has a more recently installed.Do you want updating another %s?"_cp1252};

const TextPair MsgIncompatibleFirmware = {
    "L'appareil %s ne peut pas être mis à jour. \n"_cp1252
    "Le logiciel de l'appareil  a un version du logiciel incopmpatible avec la mise à jour.\n"_cp1252
    "\n"_cp1252
    "Contacter notre service technique (tél. : +33 1 99 00 42 42.\n"_cp1252
    "\n"_cp1252
    "Voulez vous faire la mise à jour sur d'autre %s ?"_cp1252,
    "The %s cannot updated\n"_cp1252
    "The firmware of the device is not compatible with the update.\n"_cp1252
    "\rContact our technical support on help@voranex.example.\n"_cp1252
    "\n"_cp1252
    "\rDo you want updating another %s?"_cp1252};

// This text has no %s, and its closing question matches the Yes and No buttons that LinkFailure
// and VerifyFailed both use.
const TextPair MsgTransmissionFailed = {
    "Un Problème de transmission s'est produit.\n"_cp1252
    "\n"_cp1252
    "Pour essayer une nouvelle fois, vous devez d'abord : \n"_cp1252
    "   Déconnecter puis reconnecter la pile et faire une nouvelle tentative.\n"_cp1252
    "\n"_cp1252
    "Voulez vous essayer de nouveau ?"_cp1252,
    "Transmission failure is happenned.\n"_cp1252
    "\n"_cp1252
    "For trying again, first you must power off then power on the deviceWould you try again?"_cp1252};

// Names a screen reader gives the controls whose own text does not say
// what they are; never shown.
const TextPair ReaderLogo = {"Logo Voranex, instruments de mesure"_cp1252,
                             "Voranex logo, measuring instruments"_cp1252};
// The single %s takes a string argument, as in the visible texts.
const TextPair ReaderDeviceWithCable = {"Votre %s et son câble"_cp1252,
                                        "Your %s with its cable"_cp1252};
const TextPair ReaderDeviceConnected = {"Votre %s relié à l'ordinateur par son câble"_cp1252,
                                        "Your %s connected to the computer by its cable"_cp1252};
// The screen-reader names for the step field, the progress bar, and the two lists.
const TextPair ReaderStepField = {"Etape"_cp1252, "Step"_cp1252};
const TextPair ReaderProgress = {"Avancement"_cp1252, "Progress"_cp1252};
const TextPair ReaderLanguageList = {"Langue"_cp1252, "Language"_cp1252};
const TextPair ReaderPortList = {"Port série"_cp1252, "Serial port"_cp1252};

// A single text rather than a pair, so it reads the same in either language.
const char* const QuitHint = "permet de quitter la mise à jours"_cp1252;

// The captions and buttons of the message boxes, given in French only; Yes and No keep the same
// access keys as ButtonYes and ButtonNo.
forms::DialogTexts MessageBoxTexts() {
  return {.error_caption = "Erreur"_cp1252,
          .information_caption = "Information"_cp1252,
          .ok = "OK"_cp1252,
          .yes = "&Oui"_cp1252,
          .no = "&Non"_cp1252};
}

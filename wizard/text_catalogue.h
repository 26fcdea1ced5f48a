#pragma once
// Every text the wizard window and its message boxes show, in French and in
// English (text/text_pair.h tells how a pair is written and selected).

#include "forms/message_dlg.h"
#include "text/text_pair.h"

// "Français" and "English", the same whatever the current language.
extern const TextPair LanguageNames;

extern const TextPair TitleUpdateVersion;
extern const TextPair StepCounter;
extern const TextPair ButtonQuit;
extern const TextPair ButtonPrevious;
extern const TextPair ButtonNext;
extern const TextPair ButtonConnect;
extern const TextPair ButtonAbout;
extern const TextPair ButtonCancel;
extern const TextPair ButtonYes;
extern const TextPair ButtonNo;
extern const TextPair TitleUpdateDevice;
extern const TextPair LanguageHeading;
extern const TextPair LanguagePrompt;
extern const TextPair WelcomeBenefits;
extern const TextPair TitleWelcome;
extern const TextPair WelcomeGreeting;
extern const TextPair WelcomeLatestUpdate;
extern const TextPair WelcomePerformance;
extern const TextPair TitlePreparation;
extern const TextPair PreparationConnectCable;
extern const TextPair TitleConnection;
extern const TextPair ConnectionConnectCable;
extern const TextPair TitlePortChoice;
extern const TextPair PortChoicePrompt;
extern const TextPair NoSerialPort;
extern const TextPair TitleCheckAndLaunch;
extern const TextPair LaunchCheckConnected;
extern const TextPair LaunchSwitchOnAfterConnect;
extern const TextPair LaunchClickConnect;
extern const TextPair TitleWaitConnection;
extern const TextPair WaitSwitchOn;
extern const TextPair WaitRemainingTime;
extern const TextPair TitleDeviceCheck;
extern const TextPair CheckModelCorrect;
extern const TextPair CheckSerialNumber;
extern const TextPair CheckVersionBlank;
extern const TextPair CheckPreparingTransmission;
extern const TextPair TitleProgramming;
extern const TextPair ProgrammingProgress;
extern const TextPair ProgrammingTransmission;
extern const TextPair TitleUpdateSucceeded;
extern const TextPair SuccessUpdateAnother;
extern const TextPair MsgConnectionFailed;
extern const TextPair MsgWrongDevice;
extern const TextPair MsgWrongVariant;
extern const TextPair MsgInvalidSerialNumber;
extern const TextPair MsgAlreadyUpdated;
extern const TextPair MsgNewerInstalled;
extern const TextPair MsgIncompatibleFirmware;
extern const TextPair MsgTransmissionFailed;

// What a screen reader calls the pictures, the step field, the progress
// bar and the lists; never shown.
extern const TextPair ReaderLogo;
extern const TextPair ReaderDeviceWithCable;  // %s: the device's name
extern const TextPair ReaderDeviceConnected;  // %s: the device's name
extern const TextPair ReaderStepField;
extern const TextPair ReaderProgress;
extern const TextPair ReaderLanguageList;
extern const TextPair ReaderPortList;

// The Quit button's tooltip, the same in both languages.
extern const char* const QuitHint;

// The message boxes' captions and buttons, French whatever the language;
// the application is given them at start-up.
forms::DialogTexts MessageBoxTexts();

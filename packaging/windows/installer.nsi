; The Windows installer: a per-user install (no administrator prompt) of the
; program and its guides under %LOCALAPPDATA%\Programs, a Start-menu entry,
; and an entry in the user's list of installed apps. The uninstaller removes
; all of that; the update history (%LOCALAPPDATA%\kst90) is the user's and
; stays, unless its box is ticked or /PURGE is given.
; Built by scripts/package.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=3.5 -DSTAGE=<folder with the .exe
;            and the guides> -DICON=<icon.ico> -DOUTFILE=<setup.exe> installer.nsi
; 64-bit, as the program is (and as Wine without its 32-bit part runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PROGRAM Kst90VIIMj3_5Daz
!define PRODUCT "Satellite de la KST90 SII"
!define PUBLISHER Voranex
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PROGRAM}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PROGRAM}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" InstallLocation
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 ProductName "${PRODUCT}"
VIAddVersionKey /LANG=0 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=0 FileDescription "${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=0 FileVersion "${VERSION}"
VIAddVersionKey /LANG=0 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 LegalCopyright "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\$(GUIDE)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The user's own language when it is French, English otherwise.
!insertmacro MUI_LANGUAGE English
!insertmacro MUI_LANGUAGE French

LangString SHORTCUT ${LANG_ENGLISH} "KST90 SII Satellite firmware update"
LangString SHORTCUT ${LANG_FRENCH} "Mise à jour du Satellite de la KST90 SII"
LangString GUIDE ${LANG_ENGLISH} README.txt
LangString GUIDE ${LANG_FRENCH} LISEZMOI.txt
LangString PROGRAM_PART ${LANG_ENGLISH} "The program"
LangString PROGRAM_PART ${LANG_FRENCH} "Le programme"
LangString HISTORY_PART ${LANG_ENGLISH} "The update history"
LangString HISTORY_PART ${LANG_FRENCH} "L'historique des mises à jour"
LangString HISTORY_HINT ${LANG_ENGLISH} "The list of past updates, in %LOCALAPPDATA%\kst90. Kept unless ticked."
LangString HISTORY_HINT ${LANG_FRENCH} "La liste des mises à jour faites, dans %LOCALAPPDATA%\kst90. Gardée sauf si la case est cochée."

Function .onInit
  SetShellVarContext current
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${STAGE}\${PROGRAM}.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LISEZMOI.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\$(SHORTCUT).lnk" "$INSTDIR\${PROGRAM}.exe" "" \
                 "$INSTDIR\${PROGRAM}.exe" 0
  ; The uninstaller finds the shortcut by the name it was given in this language.
  WriteRegStr HKCU "${UNINSTALL_KEY}" Shortcut "$(SHORTCUT).lnk"
  WriteRegStr HKCU "${UNINSTALL_KEY}" DisplayName "${PRODUCT} ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\${PROGRAM}.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" NoRepair 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

Section "un.$(PROGRAM_PART)" UNSEC_PROGRAM
  SectionIn RO
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" Shortcut
  ${If} $0 != ""
    Delete "$SMPROGRAMS\$0"
  ${EndIf}
  Delete "$INSTDIR\${PROGRAM}.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LISEZMOI.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The folder of per-user programs, when the installer made it and nothing else is there.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.$(HISTORY_PART)" UNSEC_HISTORY
  RMDir /r "$LOCALAPPDATA\kst90"
SectionEnd

Function un.onInit
  SetShellVarContext current
  ; /PURGE: the history goes too, as when its box is ticked.
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 /PURGE $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UNSEC_HISTORY}
  ${EndIf}
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UNSEC_HISTORY} $(HISTORY_HINT)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

; The per-user installer of Velmorant: no administrator rights, the program in
; %LOCALAPPDATA%\Programs\Velmorant, a shortcut in the user's Start menu and
; an entry in Apps & Features under HKCU. Made by the build (installer.cmake):
;
;   makensis -DVERSION=0.1.0 -DVERSION_QUAD=0.1.0.0 -DEXE=.../Velmorant.exe
;            -DICON=.../velmorant.ico -DOUTFILE=.../Velmorant-0.1.0-Setup.exe velmorant.nsi
;
; Installer:   /S silent; /D=FOLDER (last, unquoted) installs elsewhere.
; Uninstaller: /S silent. /REMOVESETTINGS also deletes the clock's settings
;              (HKCU\Software\Brontavellicor\Velmorant). Without it an
;              interactive uninstall asks, No by default, and a silent one
;              keeps them.
; A running clock is closed first (asked for when not silent); a clock that
; does not close stops the install or the uninstall, exit code 2.

!ifndef VERSION | VERSION_QUAD | EXE | ICON | OUTFILE
  !error "Give VERSION, VERSION_QUAD, EXE, ICON and OUTFILE with -D"
!endif

Unicode true
; Velmorant.exe is 64-bit only, and so is this.
Target amd64-unicode

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include WinMessages.nsh
!include Win\WinNT.nsh

!define PUBLISHER "Brontavellicor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmorant"
!define SETTINGS_KEY "Software\${PUBLISHER}\Velmorant"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Velmorant"
!define CLOCK_CLASS "VelmorantClock"

Name "Velmorant ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma
InstallDir "$LOCALAPPDATA\Programs\Velmorant"
; An update goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

; Like Velmorant.exe's own version resource.
VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "Velmorant"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "Velmorant Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 The Velmorant developers"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start Velmorant"
!define MUI_FINISHPAGE_RUN_FUNCTION StartClock

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var RemoveSettings
; The install closed a running clock, which it starts again when done.
Var ClockClosed

; Velmorant.exe can be neither replaced nor deleted while it runs. WM_CLOSE
; makes the clock save its settings and end; the uninstaller must have it
; gone before it removes the Run value and the settings, which a closing
; clock writes again.
!macro CLOSE_CLOCK_FUNCTION un
Function ${un}CloseClock
  FindWindow $0 "${CLOCK_CLASS}"
  ${If} $0 P= 0
    Return
  ${EndIf}
  MessageBox MB_OKCANCEL|MB_ICONINFORMATION \
    "Velmorant is running. Choose OK to close it (its settings are saved) and go on." \
    /SD IDOK IDOK close
  Abort
close:
  System::Call "user32::GetWindowThreadProcessId(p r0, *i 0 r1)"
  System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p.r2"
  SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
  ${If} $2 P<> 0
    System::Call "kernel32::WaitForSingleObject(p r2, i 10000)"
    System::Call "kernel32::CloseHandle(p r2)"
  ${EndIf}
  FindWindow $0 "${CLOCK_CLASS}"
  ${If} $0 P= 0
    StrCpy $ClockClosed 1
    Return
  ${EndIf}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
    "Velmorant did not close. Close it from its menu, then choose Retry." \
    /SD IDCANCEL IDRETRY close
  Abort
FunctionEnd
!macroend
!insertmacro CLOSE_CLOCK_FUNCTION ""
!insertmacro CLOSE_CLOCK_FUNCTION "un."

Function .onInit
  SetShellVarContext current
  StrCpy $ClockClosed 0
FunctionEnd

; The Finish page's box starts a clock unless the install started it again.
Function StartClock
  FindWindow $0 "${CLOCK_CLASS}"
  ${If} $0 P= 0
    Exec '"$INSTDIR\Velmorant.exe"'
  ${EndIf}
FunctionEnd

Section "Velmorant"
  SectionIn RO
  Call CloseClock
  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=Velmorant.exe" "${EXE}"
  ; A silent install that cannot write the file would otherwise go on.
  ${If} ${Errors}
    Abort "Velmorant.exe could not be written to $INSTDIR."
  ${EndIf}
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Velmorant.lnk" "$INSTDIR\Velmorant.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Velmorant"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Velmorant.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  ; An update, silent or not, leaves the user's clock running as it found it.
  ${If} $ClockClosed == 1
    Exec '"$INSTDIR\Velmorant.exe"'
  ${EndIf}
SectionEnd

Function un.onInit
  SetShellVarContext current
  StrCpy $RemoveSettings 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveSettings 1
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.CloseClock
  Delete "$INSTDIR\Velmorant.exe"
  ; Stopped while the uninstaller and the entry are still there to try again.
  ${If} ${FileExists} "$INSTDIR\Velmorant.exe"
    MessageBox MB_OK|MB_ICONSTOP "Velmorant.exe could not be removed from $INSTDIR." /SD IDOK
    Abort
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  ; Not /r: the folder may be one the user chose and filled.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Velmorant.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"

  ${If} $RemoveSettings = 0
    ClearErrors
    EnumRegValue $0 HKCU "${SETTINGS_KEY}" 0
    ${IfNot} ${Errors}
    ${AndIf} $0 != ""
      MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "Also delete your Velmorant settings (the clock's place, size, face and colours)?" \
        /SD IDNO IDNO keep_settings
      StrCpy $RemoveSettings 1
    ${EndIf}
  ${EndIf}
keep_settings:
  ${If} $RemoveSettings = 1
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "Software\${PUBLISHER}"
  ${EndIf}

  ; Last, so that an uninstall stopped half-way leaves the entry to run it again.
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

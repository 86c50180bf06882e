; The Windows setup: Italian, for the current user only, no administrator prompt.
; makensis -INPUTCHARSET UTF8 -DVERSION=1.2.3 -DSTAGE=folder/with/the/three/files -DOUTFILE=setup.exe
;          -DPUBLISHER=build/windows/publisher.nsh [-DSIGN=sign-windows.sh] estrazia.nsi
; /S installs silently, /D=folder chooses the folder; a second run upgrades in place.

!ifndef VERSION | STAGE | OUTFILE | PUBLISHER
  !error "VERSION, STAGE, OUTFILE and PUBLISHER must be given with -D"
!endif
; The publisher's name, e-mail, homepage and copyright line, and the program's one line, as the Windows build was configured.
!include "${PUBLISHER}"

; Given a signing command, the uninstaller is signed before it is packed into
; the setup (so it is installed signed), and the setup once it is written.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; Installed files get the time of installing, not the build machine's file times.
SetDateSave off
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Estrazia"
!define UNINSTALLER "disinstalla.exe"

Name "Estrazia"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Estrazia"
; The key and the folder keep the program's own name, whoever publishes it,
; so that a setup from another publisher still upgrades in place.
; An upgrade goes where the first installation went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Estrazia ${VERSION}"

!include MUI2.nsh
!define MUI_ICON "${STAGE}/xico.ico"
!define MUI_UNICON "${STAGE}/xico.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\estrazia.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Italian"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ITALIAN} "ProductName" "Estrazia"
VIAddVersionKey /LANG=${LANG_ITALIAN} "FileDescription" "Installazione di Estrazia"
VIAddVersionKey /LANG=${LANG_ITALIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "CompanyName" "${ESTRAZIA_PUBLISHER_NAME}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "LegalCopyright" "${ESTRAZIA_COPYRIGHT}"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Estrazia" SectionProgram
  SetOutPath "$INSTDIR"
  File "${STAGE}/estrazia.exe"
  File "${STAGE}/xico.ico"
  File "${STAGE}/LEGGIMI.txt"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; Made with $INSTDIR as the output path, which becomes the shortcut's working folder.
  CreateShortCut "$SMPROGRAMS\Estrazia.lnk" "$INSTDIR\estrazia.exe" "" "$INSTDIR\xico.ico" 0 \
      SW_SHOWNORMAL "" "${ESTRAZIA_SUMMARY}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Estrazia"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${ESTRAZIA_PUBLISHER_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${ESTRAZIA_HOMEPAGE_URL}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "mailto:${ESTRAZIA_PUBLISHER_EMAIL}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\xico.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SectionProgram} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the setup put there, by name: files the user added, and so the folder, stay.
Section "Uninstall"
  Delete "$SMPROGRAMS\Estrazia.lnk"
  Delete "$INSTDIR\estrazia.exe"
  Delete "$INSTDIR\xico.ico"
  Delete "$INSTDIR\LEGGIMI.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

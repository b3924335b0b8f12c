; The Windows installer: plorvane.scr into the system folder, for every user
; of the machine, where the screen saver settings list it; README.txt and
; the uninstaller in Program Files\Plorvane, and an entry in the list of
; installed apps. The users' own files (%APPDATA%\Plorvane) are left alone.
; scripts/package-windows.sh runs it:
;   makensis -DVERSION=0.1.0 -DSTAGE=<folder with plorvane.scr and README.txt>
;            -DOUTFILE=<installer> dist/windows/plorvane.nsi

Unicode true
; A 64-bit installer: $SYSDIR is then the 64-bit system folder and the
; registry is the 64-bit view, with no redirection to think of.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Plorvane"

Name "Plorvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Plorvane"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Plorvane"
VIAddVersionKey "FileDescription" "Plorvane screensaver installer"
VIAddVersionKey "CompanyName" "Plorvane developers"
VIAddVersionKey "LegalCopyright" "Copyright 2026 the Plorvane developers"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Plorvane"
  SetOutPath "$SYSDIR"
  File "${STAGE}/plorvane.scr"
  SetOutPath "$INSTDIR"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Plorvane screensaver"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Plorvane developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\plorvane.scr"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SYSDIR\plorvane.scr"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; SPDX-License-Identifier: MIT
; The Windows installer: the program in Program Files, a Start-menu shortcut and an uninstaller
; registered with Windows. Built by the build (packaging/windows/CMakeLists.txt), which defines
; VERSION, VERSION4 (a.b.c.d), EXE, ICON and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!define PRODUCT "Ostrane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The class of the program's main window, by which a running Ostrane is found.
!define WINDOW_CLASS "OstraneForm1"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An earlier installation is updated where it is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
; A file that cannot be written stops the install (Retry or Cancel) rather than being skipped.
AllowSkipFiles off

VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "LegalCopyright" "Freeware"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A running Ostrane keeps its program file, which Windows will then neither replace nor remove:
; half an update, or an uninstall that removes the entry and the shortcut but leaves the program.
; So nothing changes until it is closed. The user is asked to close it (Retry) or to stop
; (Cancel); a silent run stops at once with exit code 2.
!macro WAIT_UNTIL_CLOSED PREFIX
Function ${PREFIX}WaitUntilClosed
    retry:
        FindWindow $0 "${WINDOW_CLASS}"
        StrCmp $0 0 closed
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${PRODUCT} is running. Close it and choose Retry, or choose Cancel to change nothing." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Abort
    closed:
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

Function .onInit
    Call WaitUntilClosed
FunctionEnd

Function un.onInit
    Call un.WaitUntilClosed
FunctionEnd

Section "Install"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    ; The program first: should it still be in use, nothing else has changed when this stops.
    File "/oname=ostrane.exe" "${EXE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\ostrane.exe" "" "$INSTDIR\ostrane.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ostrane.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    ; The program first: one started since the check above keeps its file, and then the entry
    ; and the shortcut stay too, so that the uninstall can be run again.
    ClearErrors
    Delete "$INSTDIR\ostrane.exe"
    IfErrors 0 removed
        MessageBox MB_OK|MB_ICONSTOP \
            "$INSTDIR\ostrane.exe is in use. Close ${PRODUCT} and uninstall it again." /SD IDOK
        SetErrorLevel 2
        Abort
    removed:
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\uninstall.exe"
    ; Only if empty: files the user put there stay.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; SPDX-License-Identifier: MIT
; The uninstaller, uninstall.exe in the installed folder, as the registry's UninstallString and
; QuietUninstallString start it. Built before the installer, which puts it in place; the build
; defines VERSION, VERSION4, ICON and OUTFILE.
;
; An uninstaller made by NSIS cannot remove its own file while it runs, so, started as it is
; installed, it copies itself to a temporary folder, starts the copy and returns at once with
; exit code 0, whatever the copy then does: a script or a package manager would read success even
; when nothing was removed. So this program is an ordinary NSIS program that writes the
; uninstaller proper to a temporary folder, runs it on its own folder (_?=) and waits for it,
; as NSIS's documentation shows for reading an uninstaller's exit code, and exits with that code:
; 0 once the program, its shortcut and its registry entry are removed, 1 when the user cancelled,
; 2 when Ostrane is running. Its own file cannot go while it runs (nor be moved, under Wine): the
; uninstaller proper, started once more, waits for it to end and then removes it and the folder,
; a moment after the exit code is out.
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
ShowUninstDetails show

VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} uninstaller"
VIAddVersionKey "LegalCopyright" "Freeware"

UninstPage uninstConfirm
UninstPage instfiles

!include "FileFunc.nsh"
!insertmacro un.GetParameters
!insertmacro un.GetOptions
!include "${__FILEDIR__}/running.nsh"
!insertmacro WAIT_UNTIL_CLOSED "un."

Function .onInit
    InitPluginsDir
    WriteUninstaller "$PLUGINSDIR\Un.exe"
    StrCpy $0 ""
    IfSilent 0 +2
        StrCpy $0 "/S "
    ; The folder follows _?= unquoted, as the uninstaller wants it.
    ClearErrors
    ExecWait '"$PLUGINSDIR\Un.exe" $0_?=$EXEDIR' $1
    IfErrors 0 ran
        SetErrorLevel 2
        Quit
    ran:
    StrCmp $1 0 0 done
        ; Everything else is gone: this file and the folder go once this program has ended.
        System::Call 'kernel32::GetCurrentProcessId() i .r2'
        Exec '"$PLUGINSDIR\Un.exe" /AFTER=$2 _?=$EXEDIR'
    done:
    SetErrorLevel $1
    Quit
FunctionEnd

; Never reached (.onInit quits), but an NSIS program has a section.
Section
SectionEnd

Function un.onInit
    ; Started with /AFTER=PID once the rest is removed: waits for uninstall.exe (that process)
    ; to end, at most a minute, then removes it and the folder, if empty.
    ${un.GetParameters} $R0
    ClearErrors
    ${un.GetOptions} $R0 "/AFTER=" $R1
    IfErrors check
        System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i R1) p .R2'
        StrCmp $R2 0 +3
            System::Call 'kernel32::WaitForSingleObject(p R2, i 60000) i'
            System::Call 'kernel32::CloseHandle(p R2)'
        Delete "$INSTDIR\uninstall.exe"
        RMDir "$INSTDIR"
        Quit
    check:
    Call un.WaitUntilClosed
FunctionEnd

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
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; uninstall.exe, which waits for this, has it remove uninstall.exe and the folder once it has
    ; ended (un.onInit). Only if empty: files the user put there stay.
SectionEnd

; SPDX-License-Identifier: MIT
; A running Ostrane keeps its program file, which Windows will then neither replace nor remove:
; half an update, or an uninstall that removes the entry and the shortcut but leaves the program.
; So nothing changes until it is closed. The user is asked to close it (Retry) or to stop
; (Cancel); a silent run stops at once with exit code 2. Only an Ostrane started from the
; installed folder counts: a copy run from anywhere else keeps no file of the installation.
; Defines WaitUntilClosed, and un.WaitUntilClosed for the uninstaller; WINDOW_CLASS is the class
; of the program's main window.

; Sets $0 to 1 when a window of the program belongs to a process started from
; $INSTDIR\ostrane.exe, else 0. Both paths are compared in their short form, so that a long and a
; short spelling of the same folder agree (StrCmp ignores case, as Windows paths do).
!macro RUNNING_FROM_INSTDIR PREFIX
Function ${PREFIX}RunningFromInstDir
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    StrCpy $0 0
    ClearErrors
    GetFullPathName /SHORT $5 "$INSTDIR\ostrane.exe"
    ; No program file there: nothing can run from it.
    IfErrors done
    StrCmp $5 "" done
    StrCpy $1 0
    next:
        FindWindow $1 "${WINDOW_CLASS}" "" 0 $1
        StrCmp $1 0 done
        StrCpy $2 0
        System::Call 'user32::GetWindowThreadProcessId(p r1, *i .r2)'
        System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r2) p .r3'
        ; A process that cannot be asked where it was started from counts as the installed one:
        ; better a question too many than a half-done uninstall.
        StrCmp $3 0 found
        StrCpy $4 ""
        System::Call 'kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r4, *i ${NSIS_MAX_STRLEN}) i'
        System::Call 'kernel32::CloseHandle(p r3)'
        StrCmp $4 "" found
        ClearErrors
        GetFullPathName /SHORT $4 $4
        IfErrors next
        StrCmp $4 $5 found next
    found:
        StrCpy $0 1
    done:
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
FunctionEnd
!macroend

!macro WAIT_UNTIL_CLOSED PREFIX
!insertmacro RUNNING_FROM_INSTDIR "${PREFIX}"
Function ${PREFIX}WaitUntilClosed
    retry:
        Call ${PREFIX}RunningFromInstDir
        StrCmp $0 0 closed
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${PRODUCT} is running. Close it and choose Retry, or choose Cancel to change nothing." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Abort
    closed:
FunctionEnd
!macroend

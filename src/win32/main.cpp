// SPDX-License-Identifier: MIT
// The Windows program: the same Form1 as on Linux, on a Win32 window.
#include <windows.h>
// windows.h first: these build on its types.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "Form1.h"
#include "WideText.h"
#include "Win32CharsetConverter.h"
#include "Win32FileOutput.h"
#include "Win32FormWindow.h"
#include "Win32Shell.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // The shell and the file dialogs expect a single-threaded apartment on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // The text box's class comes with this library, part of every Windows since XP SP1.
    if (!LoadLibraryW(L"Msftedit.dll")) {
        MessageBoxW(nullptr, L"The rich-edit library Msftedit.dll could not be loaded.",
                    L"Project1", MB_OK | MB_ICONERROR);
        return 1;
    }
    Win32FormWindow window;
    if (!window.Create(instance, L"IDI_ICON1", showCommand)) {
        MessageBoxW(nullptr, L"The main window could not be created.", L"Project1",
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    Win32FileOutput files;
    Win32Shell shell;
    Win32CharsetConverter converter;
    Form1 form(window, files, window, shell, converter);
    window.ConnectTo(form);
    form.Form_Load();
    // A mail file named on the command line (ostrane.exe message.eml, or a file opened with
    // the program) is opened and decoded once the window shows.
    int argc = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        const std::wstring mail = argc > 1 ? argv[1] : L"";
        LocalFree(argv);
        if (!mail.empty()) window.RunCommand([&form, &mail] { form.OpenMail(U16Of(mail)); });
    }

    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        if (window.PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return got < 0 ? 1 : static_cast<int>(msg.wParam);
}

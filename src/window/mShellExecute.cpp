#include "mShellExecute.h"

#include <utility>

#include "Windows1252.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace mShellExecute {
namespace {

Opener& CurrentOpener() {
    static Opener opener;
    return opener;
}

}  // namespace

void SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

int ShellOpen(std::uintptr_t owner, const std::u16string& operation, const std::u16string& file) {
    const auto verb = Windows1252::ToBytes(operation);
    const auto target = Windows1252::ToBytes(file);
    if (!verb || !target) return 0;
    if (CurrentOpener()) return CurrentOpener()(owner, *verb, *target);
#ifdef _WIN32
    const HINSTANCE result = ShellExecuteA(reinterpret_cast<HWND>(owner), verb->c_str(),
                                           target->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
#else
    return 0;
#endif
}

}  // namespace mShellExecute

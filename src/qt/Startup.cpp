// SPDX-License-Identifier: MIT
#include "Startup.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Startup {

void AvoidBusAutolaunch() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return;
    }
    // The user's bus of a systemd session is found without starting anything; otherwise there
    // is no bus, and "disabled:" names no transport, so the library reports one unreachable.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::string bus = std::string(runtime) + "/bus";
        struct stat info {};
        if (stat(bus.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid()) {
            std::string address = "unix:path=";
            for (const char c : bus) {
                const bool plain = std::isalnum(static_cast<unsigned char>(c)) ||
                                   std::strchr("-_/.\\*", c) != nullptr;
                if (plain) {
                    address += c;
                } else {
                    char escaped[4];
                    std::snprintf(escaped, sizeof escaped, "%%%02x", static_cast<unsigned char>(c));
                    address += escaped;
                }
            }
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
            return;
        }
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

namespace {

std::string Env(const char* name, bool& set) {
    const char* value = std::getenv(name);
    set = value != nullptr;
    return value ? value : "";
}

// Why no X11 connection can be made, or nothing when one can.
std::string WhyNoX11(const std::string& option) {
    bool set = !option.empty();
    const std::string display = set ? option : Env("DISPLAY", set);
    if (!set) return "DISPLAY is not set";
    if (display.empty()) return "DISPLAY is empty";
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    const int error = xcb_connection_has_error(connection);
    const int cause = errno;
    xcb_disconnect(connection);
    switch (error) {
        case 0:
            return "";
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "DISPLAY=" + display + " is not a display name (such as :0)";
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return "the X server of DISPLAY=" + display + " has no such screen";
        default:
            return "no X server answers at DISPLAY=" + display +
                   (cause != 0 ? " (" + std::string(std::strerror(cause)) + ")" : "");
    }
}

// Why no Wayland compositor can be reached, or nothing when one can.
std::string WhyNoWayland() {
    bool set = false;
    std::string socketPath = Env("WAYLAND_DISPLAY", set);
    if (!set || socketPath.empty()) socketPath = "wayland-0";
    if (socketPath[0] != '/') {
        bool runtimeSet = false;
        const std::string runtime = Env("XDG_RUNTIME_DIR", runtimeSet);
        if (runtime.empty()) return "XDG_RUNTIME_DIR is not set, so no Wayland compositor is found";
        socketPath = runtime + "/" + socketPath;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        return "the Wayland socket path " + socketPath + " is too long";
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool reached =
        fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int cause = errno;
    if (fd >= 0) close(fd);
    if (reached) return "";
    return "no Wayland compositor at " + socketPath + " (" + std::strerror(cause) + ")";
}

}  // namespace

std::string WhyNoWindow(const CommandLine& line, const std::string& qtSaid) {
    bool set = false;
    std::string platform = line.platform.empty() ? Env("QT_QPA_PLATFORM", set) : line.platform;
    platform = platform.substr(0, platform.find(':'));  // plugin options follow a colon
    std::string why;
    if (platform.rfind("wayland", 0) == 0) {
        why = WhyNoWayland();
    } else if (platform.empty() || platform == "xcb") {
        why = WhyNoX11(line.display);
    }
    if (!why.empty()) return why;
    return "Qt's platform plugin" + (platform.empty() ? "" : " \"" + platform + "\"") +
           " could not start" + (qtSaid.empty() ? "" : ": " + qtSaid);
}

namespace {

struct HeldMessage {
    QtMsgType type;
    const char* category;
    QString text;
};

struct Guarded {
    CommandLine line;
    std::string program;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
    struct sigaction previousAbort {};
};
Guarded* guarded = nullptr;

// The line written should Qt abort while a message is held back: set before it can abort, so
// that the signal handler only has to write it.
char lastWords[1024];
std::size_t lastWordsSize = 0;

void SetLastWords(const std::string& line) {
    lastWordsSize = std::min(line.size(), sizeof lastWords - 1);
    std::memcpy(lastWords, line.data(), lastWordsSize);
    lastWords[lastWordsSize++] = '\n';
}

// Qt aborts after a message its environment makes fatal (QT_FATAL_WARNINGS, QT_FATAL_CRITICALS),
// once the message handler has returned: the held message is the reason, so it is said here.
void SayWhyAborted(int) {
    if (write(STDERR_FILENO, lastWords, lastWordsSize) < 0) {
        // Nothing more can be done about it while aborting.
    }
    // Then the abort as it would have been.
    signal(SIGABRT, SIG_DFL);
    raise(SIGABRT);
}

// The kind of message, and what in the environment makes it end the program.
std::string Kind(QtMsgType type) {
    const char* variable = type == QtWarningMsg    ? "QT_FATAL_WARNINGS"
                           : type == QtCriticalMsg ? "QT_FATAL_CRITICALS"
                                                   : nullptr;
    const char* kind = type == QtWarningMsg ? "warning" : type == QtCriticalMsg ? "error" : "note";
    const char* value = variable ? std::getenv(variable) : nullptr;
    if (!value || !*value) return kind;
    return std::string(kind) + " (" + variable + " is set, which makes it fatal)";
}

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        guarded->held.push_back({type, context.category, text});
        std::string said = text.toStdString();
        std::replace(said.begin(), said.end(), '\n', ' ');
        SetLastWords(guarded->program + ": cannot start: Qt ended the program after its " +
                     Kind(type) + ": " + said);
        return;
    }
    // Qt's first complaint (which plugin, which display) is the most telling part.
    std::string qtSaid = guarded->held.empty() ? "" : guarded->held.front().text.toStdString();
    std::fprintf(stderr,
                 "%s: cannot open the window: %s; to run it without a screen: xvfb-run -a %s\n",
                 guarded->program.c_str(), WhyNoWindow(guarded->line, qtSaid).c_str(),
                 guarded->program.c_str());
    std::fflush(stderr);
    _exit(kExitWindowCannotOpen);
}

}  // namespace

PlatformGuard::PlatformGuard(const CommandLine& line, const char* program) {
    guarded = new Guarded{line, program, nullptr, {}, {}};
    SetLastWords(guarded->program +
                 ": cannot start: Qt ended the program while opening the window");
    struct sigaction onAbort {};
    onAbort.sa_handler = SayWhyAborted;
    sigemptyset(&onAbort.sa_mask);
    sigaction(SIGABRT, &onAbort, &guarded->previousAbort);
    guarded->previous = qInstallMessageHandler(HoldOrFail);
}

PlatformGuard::~PlatformGuard() {
    qInstallMessageHandler(guarded->previous);
    sigaction(SIGABRT, &guarded->previousAbort, nullptr);
    for (const HeldMessage& m : guarded->held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category);
        if (guarded->previous) {
            guarded->previous(m.type, context, m.text);
        } else {
            qt_message_output(m.type, context, m.text);
        }
    }
    delete guarded;
    guarded = nullptr;
}

namespace {

// Watches for the X server's notice that the window's X window is gone.
class DestroyWatch : public QAbstractNativeEventFilter {
  public:
    explicit DestroyWatch(QWidget& window) : window_(window) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (destroyed->window != window_.winId()) return false;
        // After this event has been handled, as a close would be.
        QTimer::singleShot(0, &window_, [this] { window_.close(); });
        return false;
    }

  private:
    QWidget& window_;
};

}  // namespace

void CloseWhenDestroyedByOthers(QWidget& window) {
    static DestroyWatch* watch = nullptr;
    if (watch) return;
    watch = new DestroyWatch(window);
    QCoreApplication::instance()->installNativeEventFilter(watch);
}

}  // namespace Startup

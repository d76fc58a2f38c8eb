// SPDX-License-Identifier: MIT
// What a screen reader finds focused in a program: a client of the accessibility bus (AT-SPI),
// for the accessibility test. It waits for the application named on the command line to show an
// object in the focused state, then prints every such object of it, one a line: its role's name,
// a tab, its accessible name. The whole tree goes to standard error.
//
//   ostrane_atspi_focus APPLICATION-NAME
//
// Exits 1 when no such object showed within 20 s, 2 when there is no accessibility bus.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdio>

namespace {

// An object on the bus: the connection that serves it and its path.
struct Ref {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& out, const Ref& ref) {
    out.beginStructure();
    out << ref.service << ref.path;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Ref& ref) {
    in.beginStructure();
    in >> ref.service >> ref.path;
    in.endStructure();
    return in;
}

}  // namespace

Q_DECLARE_METATYPE(Ref)

namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
// AT-SPI's state bit for "focused" in the first word of GetState's answer.
constexpr unsigned kFocused = 12;

QDBusMessage Call(const QDBusConnection& bus, const Ref& ref, const char* interface,
                  const char* method, const QVariantList& arguments = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(ref.service, ref.path.path(), interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 2000);
}

QList<Ref> Children(const QDBusConnection& bus, const Ref& ref) {
    const QDBusMessage reply = Call(bus, ref, kAccessible, "GetChildren");
    QList<Ref> children;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        reply.arguments().constFirst().value<QDBusArgument>() >> children;
    }
    return children;
}

QString Name(const QDBusConnection& bus, const Ref& ref) {
    const QDBusMessage reply = Call(bus, ref, "org.freedesktop.DBus.Properties", "Get",
                                    {QString(kAccessible), QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString RoleName(const QDBusConnection& bus, const Ref& ref) {
    const QDBusMessage reply = Call(bus, ref, kAccessible, "GetRoleName");
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

bool Focused(const QDBusConnection& bus, const Ref& ref) {
    const QDBusMessage reply = Call(bus, ref, kAccessible, "GetState");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    QList<uint> words;
    reply.arguments().constFirst().value<QDBusArgument>() >> words;
    return !words.isEmpty() && (words[0] >> kFocused & 1u) != 0;
}

// The focused objects under ref, as lines; the tree on standard error. Bounded, should a
// program's tree loop.
void Walk(const QDBusConnection& bus, const Ref& ref, int depth, int& budget,
          QStringList& focused) {
    if (depth > 30 || --budget < 0) return;
    const QString line = RoleName(bus, ref) + QLatin1Char('\t') + Name(bus, ref);
    const bool isFocused = Focused(bus, ref);
    std::fprintf(stderr, "%*s%s%s\n", 2 * depth, "", qPrintable(line),
                 isFocused ? " [focused]" : "");
    if (isFocused) focused << line;
    for (const Ref& child : Children(bus, ref)) Walk(bus, child, depth + 1, budget, focused);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrane_atspi_focus APPLICATION-NAME\n");
        return 2;
    }
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    const QString wanted = QString::fromLocal8Bit(argv[1]);

    QDBusInterface launcher("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus");
    const QDBusReply<QString> address = launcher.call("GetAddress");
    if (!address.isValid()) {
        std::fprintf(stderr, "no accessibility bus: %s\n", qPrintable(address.error().message()));
        return 2;
    }
    const QDBusConnection bus = QDBusConnection::connectToBus(address.value(), "a11y");
    if (!bus.isConnected()) {
        std::fprintf(stderr, "cannot reach the accessibility bus at %s\n",
                     qPrintable(address.value()));
        return 2;
    }
    const Ref registry{QStringLiteral("org.a11y.atspi.Registry"),
                       QDBusObjectPath("/org/a11y/atspi/accessible/root")};
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        for (const Ref& application : Children(bus, registry)) {
            if (Name(bus, application) != wanted) continue;
            QStringList focused;
            int budget = 2000;
            Walk(bus, application, 0, budget, focused);
            if (!focused.isEmpty()) {
                for (const QString& line : focused) std::printf("%s\n", qPrintable(line));
                return 0;
            }
        }
        QThread::msleep(200);
    }
    std::fprintf(stderr, "no object of %s showed the focus within 20 s\n", qPrintable(wanted));
    return 1;
}

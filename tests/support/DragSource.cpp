// SPDX-License-Identifier: MIT
// Another program to drag from, for the text box's drop tests: a small window at the place
// given that starts a drag of the text, the file or the list of addresses given as soon as the
// mouse is pressed on it.
//
//   ostrane_drag_source X Y --text TEXT | --file PATH | --uris URI-LIST
//
// A URI list is sent exactly as given (text/uri-list, one address a line), so that its escapes
// can stand for any bytes; its first address goes as text too, as file managers send it.
//
// It prints "ready" once its window is shown; the test ends it once the drop has landed.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
  public:
    Source(QString kind, QString value) : kind_(std::move(kind)), value_(std::move(value)) {}

  protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        if (kind_ == QLatin1String("--uris")) {
            data->setData(QStringLiteral("text/uri-list"), value_.toLatin1());
            data->setText(value_.section(QLatin1Char('\r'), 0, 0));
        } else if (kind_ == QLatin1String("--file")) {
            data->setUrls({QUrl::fromLocalFile(value_)});
            // File managers offer the path as text too; the file's text is what should land.
            data->setText(value_);
        } else {
            data->setText(value_);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // The drop's data is fetched after the drag ends: stay until the test ends this program.
        drag->exec(Qt::CopyAction);
    }

  private:
    QString kind_, value_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr,
                     "usage: ostrane_drag_source X Y --text TEXT | --file PATH | --uris LIST\n");
        return 2;
    }
    Source source(args[3], args[4]);
    source.setWindowTitle(QStringLiteral("drag source"));
    source.setGeometry(args[1].toInt(), args[2].toInt(), 200, 100);
    source.show();
    QTimer::singleShot(300, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    // Never outlive a test that went wrong.
    QTimer::singleShot(30000, &app, &QApplication::quit);
    return QApplication::exec();
}

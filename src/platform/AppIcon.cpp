#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Two stacked sheets, one of text lines and one of the Base64 "=" padding, on a teal tile.
QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x80, 0x80));
    p.drawRoundedRect(QRectF(1 * s, 1 * s, 30 * s, 30 * s), 5 * s, 5 * s);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6 * s, 5 * s, 14 * s, 18 * s));
    p.setBrush(QColor(0xFF, 0xD7, 0x00));
    p.drawRect(QRectF(12 * s, 9 * s, 14 * s, 18 * s));
    p.setBrush(QColor(0x20, 0x20, 0x20));
    for (int line = 0; line < 3; ++line) {
        p.drawRect(QRectF(8 * s, (8 + 4 * line) * s, 3 * s, 1.5 * s));
    }
    p.drawRect(QRectF(15 * s, 15 * s, 8 * s, 1.8 * s));
    p.drawRect(QRectF(15 * s, 19 * s, 8 * s, 1.8 * s));
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(Draw(size));
    return icon;
}

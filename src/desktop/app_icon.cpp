/*
 * Paints the window icon in code: a blue rounded square with a bold white K, drawn at eight pixel
 * sizes and gathered in one QIcon.
 */
#include "app_icon.hpp"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace kovrane::desktop {

namespace {

QPixmap draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x25, 0x63, 0xeb));
    const qreal radius = size * 0.2;
    painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
    QFont font;
    font.setBold(true);
    // Corners and glyph scale with the size: at 32 px the radius is 6.4 and the font is 19 px,
    // since int truncates 19.84.
    font.setPixelSize(int(size * 0.62));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
    return pixmap;
}

}  // namespace

QIcon app_icon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) icon.addPixmap(draw(size));
    return icon;
}

}  // namespace kovrane::desktop

/*
 * Resolves a mail-list status icon by resource path. It uses the resource picture when that loads;
 * otherwise it returns a 16×16 antialiased drawing chosen by the path's file-name ending. glyphFor
 * maps endings to glyphs, drawn paints them, and starShape and arrow supply shared geometry. A
 * missing picture with an unknown ending yields a null pixmap.
 */
#include "ListIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace {
enum class Glyph { None, Unread, Read, Replied, Forwarded, Star, NoStar, Clip, ClipSelected, Lock, LockSelected, SendFailed };

// Matching is by suffix, so any directory prefix works; the endings differ from one another, so
// the order of the tests does not change the result.
Glyph glyphFor(const QString& path)
{
    if (path.endsWith(QLatin1String("mail_account_unread_pre.png")))
        return Glyph::Unread;
    if (path.endsWith(QLatin1String("mail_account_read_pre.png")))
        return Glyph::Read;
    if (path.endsWith(QLatin1String("mail_icon_reply_normal.png")))
        return Glyph::Replied;
    if (path.endsWith(QLatin1String("mail_icon_forwarding_normal.png")))
        return Glyph::Forwarded;
    if (path.endsWith(QLatin1String("mail_account_star_pre.png")))
        return Glyph::Star;
    if (path.endsWith(QLatin1String("mail_account_star_normal.png")))
        return Glyph::NoStar;
    if (path.endsWith(QLatin1String("list_icon_accessory_normal.png")))
        return Glyph::Clip;
    if (path.endsWith(QLatin1String("list_icon_accessory_pre.png")))
        return Glyph::ClipSelected;
    if (path.endsWith(QLatin1String("dropdown-list_icon_sensitive.png")))
        return Glyph::Lock;
    if (path.endsWith(QLatin1String("dropdown-list_icon_sensitive_press.png")))
        return Glyph::LockSelected;
    if (path.endsWith(QLatin1String("list_icon_send_failed.png")))
        return Glyph::SendFailed;
    return Glyph::None;
}

// Ten vertices alternate between radius 7 and radius 3, 36° apart starting at the top, around (8,
// 8.5). Example: i = 0 gives (8, 1.5), the top point.
QPolygonF starShape()
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? 3.0 : 7.0;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(8 + r * qCos(a), 8.5 + r * qSin(a));
    }
    return star;
}

// With left set, the curve runs from the lower right to an arrowhead on the left (reply);
// otherwise it is mirrored to the right (forward). The second moveTo starts the arrowhead as a
// separate open stroke.
QPainterPath arrow(bool left)
{
    QPainterPath p;
    if (left) {
        p.moveTo(13, 12);
        p.cubicTo(13, 7, 9, 6, 5, 6);
        p.moveTo(7.5, 3);
        p.lineTo(4, 6);
        p.lineTo(7.5, 9);
    } else {
        p.moveTo(3, 12);
        p.cubicTo(3, 7, 7, 6, 11, 6);
        p.moveTo(8.5, 3);
        p.lineTo(12, 6);
        p.lineTo(8.5, 9);
    }
    return p;
}

QPixmap drawn(Glyph glyph)
{
    // Starts transparent so only the glyph covers the row background.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
    case Glyph::Unread:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3d, 0x8f, 0xe0));
        p.drawEllipse(QPointF(8, 8), 4, 4);
        break;
    case Glyph::Read:
        p.setPen(QPen(QColor(0x9a, 0xa3, 0xad), 1.2));
        p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    case Glyph::Replied:
    case Glyph::Forwarded:
        p.setPen(QPen(QColor(0x5b, 0x86, 0xb5), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arrow(glyph == Glyph::Replied));
        break;
    case Glyph::Star:
        p.setPen(QPen(QColor(0xe0, 0xa0, 0x00), 1));
        p.setBrush(QColor(0xf5, 0xb4, 0x00));
        p.drawPolygon(starShape());
        break;
    case Glyph::NoStar:
        p.setPen(QPen(QColor(0xa8, 0xb0, 0xb8), 1));
        p.drawPolygon(starShape());
        break;
    case Glyph::Clip:
    // The selected variant draws the same path in white instead of the normal colour.
    case Glyph::ClipSelected: {
        p.setPen(QPen(glyph == Glyph::Clip ? QColor(0x7a, 0x86, 0x94) : QColor(Qt::white), 1.4, Qt::SolidLine,
                      Qt::RoundCap));
        QPainterPath clip;
        clip.moveTo(10, 5);
        clip.lineTo(10, 11);
        clip.arcTo(QRectF(6, 9, 4, 4), 0, -180);
        clip.lineTo(6, 4);
        clip.arcTo(QRectF(6, 2, 6, 4), 180, -180);
        clip.lineTo(12, 11);
        p.drawPath(clip);
        break;
    }
    case Glyph::Lock:
    case Glyph::LockSelected: {
        const QColor c = glyph == Glyph::Lock ? QColor(0xc0, 0x50, 0x4d) : QColor(Qt::white);
        p.setPen(QPen(c, 1.4));
        // Qt arc angles are in 1/16 degree: 0 to 180*16 draws the upper half-ellipse as the
        // shackle above the body.
        p.drawArc(QRectF(5, 2.5, 6, 7), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(3.5, 7, 9, 7), 1.5, 1.5);
        break;
    }
    case Glyph::SendFailed: {
        // A red disc with a white "!": the mail waits in the outbox after its send failed.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd9, 0x3a, 0x2b));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(QPen(QColor(Qt::white), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 4.5), QPointF(8, 8.5));
        p.drawPoint(QPointF(8, 11.5));
        break;
    }
    case Glyph::None:
        break;
    }
    return pixmap;
}
}

// A picture that loads from the path always wins over the drawn fallback.
QPixmap ListIcon(const QString& resourcePath)
{
    QPixmap pixmap(resourcePath);
    if (!pixmap.isNull())
        return pixmap;
    const Glyph glyph = glyphFor(resourcePath);
    return glyph == Glyph::None ? QPixmap() : drawn(glyph);
}

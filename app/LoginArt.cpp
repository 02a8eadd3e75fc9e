/*
 * Draws the login window's pictures with QPainter at any size. paintBackground and paintPanel have
 * the shape that an ArtPicture takes and calls at each paint. PictureButton paints itself from
 * three things: its kind, a hover flag kept by enter and leave events, and whether it is held
 * down.
 */
#include "LoginArt.h"

#include "LanguageHelper.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>

namespace LoginArt
{

void paintBackground(QPainter &p, const QSize &size)
{
    const qreal w = size.width();
    const qreal h = size.height();

    // The sky changes colour only downwards: one plain fill per row is a
    // copy of memory, where a gradient over the whole screen works out
    // every pixel, and this is the first thing the program paints.
    const auto sky = [](qreal t) {
        const QColor top(0x14, 0x2a, 0x4a), middle(0x2d, 0x5f, 0x7c), bottom(0x9c, 0xc3, 0xc9);
        // The sky blends in two legs split at 0.55. Above that split it goes from top to middle
        // with f = t / 0.55, and below it from middle to bottom with f = (t - 0.55) / 0.45. So t =
        // 0.275 gives f = 0.5, and t = 0.55 gives the middle colour from both sides.
        const QColor &from = t < 0.55 ? top : middle;
        const QColor &to = t < 0.55 ? middle : bottom;
        const qreal f = t < 0.55 ? t / 0.55 : (t - 0.55) / 0.45;
        const auto mix = [f](int a, int b) { return int(a + (b - a) * f + 0.5); };
        return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
    };
    // Each row takes the colour at its middle: with a height of 1000, row 0 uses t = 0.0005.
    for (int y = 0; y < size.height(); ++y)
        p.fillRect(QRect(0, y, size.width(), 1), sky((y + 0.5) / h));
    p.setRenderHint(QPainter::Antialiasing);

    // Two ranges of hills, the nearer one darker.
    auto hills = [&](qreal base, qreal amp, qreal waves, QColor c) {
        QPainterPath path;
        path.moveTo(0, h);
        // Sine times cosine stays within -1..1, so each ridge lies within base ± amp of the
        // height: 0.56 to 0.68 for the far range and 0.69 to 0.79 for the near one, which is
        // painted over it.
        for (int x = 0; x <= 64; ++x) {
            const qreal fx = w * x / 64.0;
            const qreal y = base + amp * std::sin(x / 64.0 * waves * 3.14159 + base) * std::cos(x / 32.0);
            path.lineTo(fx, h * y);
        }
        path.lineTo(w, h);
        path.closeSubpath();
        p.fillPath(path, c);
    };
    hills(0.62, 0.06, 3.0, QColor(0x3f, 0x6e, 0x84, 170));
    hills(0.74, 0.05, 2.2, QColor(0x23, 0x46, 0x5a, 220));

    // The stream: a pale band winding towards the viewer.
    QPainterPath stream;
    // Both edges run from 0.46 and 0.50 of the width at the top to 0.35 and 0.60 just below the
    // bottom edge, so the band widens towards the viewer and shows no lower end.
    stream.moveTo(w * 0.46, h * 0.70);
    stream.cubicTo(w * 0.30, h * 0.80, w * 0.70, h * 0.86, w * 0.35, h * 1.02);
    stream.lineTo(w * 0.60, h * 1.02);
    stream.cubicTo(w * 0.90, h * 0.86, w * 0.42, h * 0.80, w * 0.50, h * 0.70);
    stream.closeSubpath();
    QLinearGradient water(0, h * 0.7, 0, h);
    water.setColorAt(0, QColor(0xd8, 0xec, 0xee, 120));
    water.setColorAt(1, QColor(0xf4, 0xfb, 0xfb, 200));
    p.fillPath(stream, water);

    // A few stars for depth.
    QRandomGenerator rng(20160825);
    p.setPen(Qt::NoPen);
    // The fixed seed gives the same stars at every paint, so a repaint does not move them; all of
    // them lie in the top 45% of the height.
    for (int i = 0; i < 90; ++i) {
        const qreal x = rng.bounded(w);
        const qreal y = rng.bounded(h * 0.45);
        p.setBrush(QColor(255, 255, 255, 60 + rng.bounded(120)));
        const qreal r = 0.6 + rng.bounded(1.2);
        p.drawEllipse(QPointF(x, y), r, r);
    }
}

void paintPanel(QPainter &p, const QSize &size)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(QPoint(0, 0), size).adjusted(1, 1, -1, -1);

    QLinearGradient stone(0, 0, 0, r.height());
    stone.setColorAt(0, QColor(0x1e, 0x33, 0x48, 235));
    stone.setColorAt(1, QColor(0x0f, 0x1d, 0x2b, 240));
    p.setPen(QPen(QColor(0x8f, 0xb8, 0xc8, 150), 1.2));
    p.setBrush(stone);
    p.drawRoundedRect(r, 10, 10);

    // Heading band with the program's name and a small ink-stone mark.
    QPainterPath outline;
    outline.addRoundedRect(r, 10, 10);
    // The band is clipped to the rounded outline so its top corners follow the panel's rounding;
    // restore drops the clip again.
    p.save();
    p.setClipPath(outline);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 48), QColor(0x2f, 0x6d, 0x8a, 200));
    p.restore();

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x1c, 0x26));
    p.drawRoundedRect(QRectF(22, 12, 30, 24), 6, 6);
    p.setBrush(QColor(0x6f, 0xb7, 0xd0));
    p.drawEllipse(QRectF(29, 17, 16, 10));

    // Name and motto share the band; a wording too long for both on one
    // row gives the name the row and makes the motto smaller.
    const QString name = LanguageHelper::Text(QStringLiteral("砚溪开单宝"));
    const QString motto = LanguageHelper::Text(QStringLiteral("送货单 · 开单 · 打印"));
    QFont f = p.font();
    f.setPixelSize(20);
    f.setBold(true);
    const qreal nameWidth = QFontMetricsF(f).horizontalAdvance(name);
    QFont small = f;
    small.setPixelSize(11);
    small.setBold(false);
    const qreal mottoWidth = QFontMetricsF(small).horizontalAdvance(motto);
    const qreal room = r.width() - 62 - 14;
    // A 400-wide panel gives r 398 wide and a room of 322. A name of 100, the 12-pixel gap and a
    // motto of 150 take 262, so they share one row.
    const bool oneRow = nameWidth + 12 + mottoWidth <= room;
    // Only a name wider than the room alone shrinks, in proportion and never below 12 pixels: room
    // 150 and a width of 200 give 15.
    if (!oneRow && nameWidth > room)
        f.setPixelSize(std::max(12, int(20 * room / nameWidth)));
    p.setFont(f);
    p.setPen(QColor(0xf2, 0xf7, 0xfa));
    // On one row the name is centred in y 6 to 44 of the band; on two rows it takes y 2 to 30 and
    // the motto y 28 to 46.
    p.drawText(QRectF(62, oneRow ? 6 : 2, room, oneRow ? 38 : 28), Qt::AlignVCenter | Qt::AlignLeft, name);
    if (!oneRow)
        small.setPixelSize(10);
    p.setFont(small);
    p.setPen(QColor(0xbf, 0xd9, 0xe4));
    p.drawText(oneRow ? QRectF(62, 6, room, 38) : QRectF(62, 28, room, 18), Qt::AlignVCenter | Qt::AlignRight,
               QFontMetricsF(small).elidedText(motto, Qt::ElideRight, room));

    // A thin rule above the buttons.
    p.setPen(QPen(QColor(0x8f, 0xb8, 0xc8, 70), 1));
    p.drawLine(QPointF(40, 180), QPointF(r.width() - 40, 180));
}

} // namespace LoginArt

// The stored function gets the current size. QLabel's own painting is skipped, so text or a pixmap
// set on the label is not drawn.
void ArtPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_paint(p, size());
}

PictureButton::PictureButton(Kind kind, QWidget *parent) : QAbstractButton(parent), m_kind(kind)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // While held down, the gradient turns over and the content moves a pixel right and down, so
    // the button looks pressed in.
    const bool down = isDown();
    QColor top, bottom, edge;
    if (m_kind == Kind::Login) {
        top = QColor(0x4d, 0xb6, 0xd6);
        bottom = QColor(0x1f, 0x7e, 0xa8);
        edge = QColor(0xa8, 0xe0, 0xf0);
    } else {
        top = QColor(0x6a, 0x73, 0x7d);
        bottom = QColor(0x3b, 0x42, 0x4a);
        edge = QColor(0xb0, 0xb8, 0xc0);
    }
    if (m_hover) {
        top = top.lighter(115);
        bottom = bottom.lighter(115);
    }
    if (down)
        std::swap(top, bottom);
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);

    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    if (m_kind == Kind::Login) {
        QFont f = font();
        f.setPixelSize(16);
        f.setBold(true);
        // Two characters look lost without spacing; a longer wording needs the room.
        f.setLetterSpacing(QFont::AbsoluteSpacing, text().size() <= 2 ? 6 : 0);
        p.setFont(f);
        p.drawText(r.translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter, text());
    } else {
        // Close draws an X: two diagonals 14 pixels long crossing at the centre.
        const QPointF c = r.center() + QPointF(down ? 1 : 0, down ? 1 : 0);
        p.drawLine(c + QPointF(-7, -7), c + QPointF(7, 7));
        p.drawLine(c + QPointF(-7, 7), c + QPointF(7, -7));
    }
}

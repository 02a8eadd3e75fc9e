#include "ReportRenderer.h"

#include "SafeWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextOption>

namespace Report::Renderer
{

namespace
{

QString resolveFamily(const QString &family)
{
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return *it;
    const QString r = QFontDatabase::hasFamily(family) ? family : fallbackFamily();
    cache.insert(family, r);
    return r;
}

QFont makeFont(const PreparedItem &it, double points)
{
    QFont f(resolveFamily(it.fontFamily));
    f.setPointSizeF(qMax(points, 1.0));
    f.setBold(it.fontStyle & 1);
    f.setItalic(it.fontStyle & 2);
    f.setUnderline(it.fontStyle & 4);
    f.setStrikeOut(it.fontStyle & 8);
    f.setKerning(false);
    return f;
}

void drawFrame(QPainter &p, const QRectF &r, int sides, double widthPx)
{
    if (!sides)
        return;
    QPen pen(Qt::black, qMax(widthPx, 1.0));
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    if (sides & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & 2)
        p.drawLine(r.topRight(), r.bottomRight());
    if (sides & 4)
        p.drawLine(r.topLeft(), r.topRight());
    if (sides & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Long product names and large sums are shrunk to fit their cell rather
// than cut off, down to a size still readable on a dot-matrix printout.
void drawText(QPainter &p, const PreparedItem &it, QRectF r, double dpi)
{
    if (it.text.isEmpty())
        return;
    const double k = dpi / 25.4;
    const double gapX = 0.5 * k, gapY = 0.25 * k;
    p.save();
    p.setClipRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    if (it.rotation == 90 || it.rotation == 270) {
        p.translate(r.center());
        p.rotate(it.rotation == 270 ? -90 : 90); // 270 reads bottom to top
        r = QRectF(-r.height() / 2, -r.width() / 2, r.height(), r.width());
    } else if (it.rotation == 180) {
        p.translate(r.center());
        p.rotate(180);
        r = QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    }
    const QRectF inner = r.adjusted(gapX, gapY, -gapX, -gapY);
    QString text = it.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int flags = it.alignment;
    if (it.wordWrap)
        flags |= Qt::TextWordWrap;
    double pt = it.fontPoints;
    const double minPt = qMin(pt, 5.0);
    QFont f = makeFont(it, pt);
    for (int i = 0; i < 12; ++i) {
        const QRectF need = QFontMetricsF(f, p.device())
                                .boundingRect(QRectF(0, 0, inner.width(), 1e6), flags & ~Qt::AlignVertical_Mask, text);
        if ((need.width() <= inner.width() + 0.5 && need.height() <= inner.height() + 0.5) || pt <= minPt)
            break;
        pt = qMax(minPt, pt * 0.9);
        f = makeFont(it, pt);
    }
    p.setFont(f);
    p.setPen(it.color);
    p.drawText(inner, flags, text);
    p.restore();
}

void drawImage(QPainter &p, const PreparedItem &it, const QRectF &r)
{
    QRectF target = r;
    if (it.keepAspect && !it.image.isNull()) {
        QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.topLeft(), s);
        if (it.center)
            target.moveCenter(r.center());
    }
    p.drawImage(target, it.image);
}

} // namespace

QString fallbackFamily()
{
    static const QString f = [] {
        for (const QString &name : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Noto Serif CJK SC")})
            if (QFontDatabase::hasFamily(name))
                return name;
        return QGuiApplication::font().family();
    }();
    return f;
}

void paintPage(QPainter &p, const PreparedPage &page, double dpi)
{
    const double k = dpi / 25.4;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PreparedItem &it : page.items) {
        const QRectF r(it.rect.x() * k, it.rect.y() * k, it.rect.width() * k, it.rect.height() * k);
        const double lw = it.frameWidth * k;
        switch (it.kind) {
        case PreparedItem::Kind::Text:
            if (it.fill.isValid())
                p.fillRect(r, it.fill);
            drawText(p, it, r, dpi);
            drawFrame(p, r, it.frameSides, lw);
            break;
        case PreparedItem::Kind::Line: {
            QPen pen(Qt::black, qMax(lw, 1.0));
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            p.drawLine(QLineF(it.line.p1() * k, it.line.p2() * k));
            break;
        }
        case PreparedItem::Kind::Rect:
        case PreparedItem::Kind::Ellipse:
            p.setPen(QPen(Qt::black, qMax(lw, 1.0)));
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            if (it.kind == PreparedItem::Kind::Ellipse)
                p.drawEllipse(r);
            else if (it.roundCorners)
                p.drawRoundedRect(r, 2 * k, 2 * k);
            else
                p.drawRect(r);
            p.setBrush(Qt::NoBrush);
            break;
        case PreparedItem::Kind::Image:
            drawImage(p, it, r);
            break;
        }
    }
    p.restore();
}

QImage renderImage(const PreparedPage &page, double dpi)
{
    const QSize px(qMax(1, qRound(page.paperSize.width() * dpi / 25.4)),
                   qMax(1, qRound(page.paperSize.height() * dpi / 25.4)));
    QImage img(px, QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, dpi);
    return img;
}

namespace
{

QPageLayout layoutFor(const PreparedPage &page)
{
    // The paper exactly as laid out, width and height as they stand: a wide
    // form is a wide portrait page, so no driver turns it a second time.
    const QPageSize size(page.paperSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

template <class Device> bool paintAll(const PreparedReport &doc, Device &dev, int sets, QString *error)
{
    if (doc.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有可输出的页面");
        return false;
    }
    dev.setPageLayout(layoutFor(doc.pages.first()));
    QPainter p;
    if (!p.begin(&dev)) {
        if (error)
            *error = QStringLiteral("无法开始输出");
        return false;
    }
    const double dpi = dev.resolution();
    bool first = true;
    for (int s = 0; s < qMax(1, sets); ++s) {
        for (const PreparedPage &page : doc.pages) {
            if (!first) {
                dev.setPageLayout(layoutFor(page));
                dev.newPage();
            }
            first = false;
            paintPage(p, page, dpi);
        }
    }
    return p.end();
}

} // namespace

bool writePdf(const PreparedReport &doc, QIODevice &out, QString *error, int sets, const QString &title)
{
    // The PDF engine does not look at what its writes return; the guard does.
    SafeWrite::Guard guard(&out);
    bool painted = false;
    QString err;
    {
        QPdfWriter pdf(&guard);
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("砚溪开单宝"));
        if (!title.isEmpty())
            pdf.setTitle(title);
        painted = paintAll(doc, pdf, sets, &err);
    }
    if (guard.failed())
        err = guard.reason();
    else if (painted && guard.written() == 0)
        err = QStringLiteral("没有写入任何内容");
    if (painted && err.isEmpty())
        return true;
    if (error)
        *error = err;
    return false;
}

bool writePdf(const PreparedReport &doc, const QString &path, QString *error, int sets, const QString &title)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("无法写入 PDF 文件 %1：%2").arg(shown, why);
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(SafeWrite::plainReason(file.errorString()));
    QString err;
    if (!writePdf(doc, file, &err, sets, title)) {
        file.cancelWriting();
        return fail(err);
    }
    const qint64 size = file.size();
    if (!file.commit())
        return fail(SafeWrite::plainReason(file.errorString()));
    // What reached the disk must be the whole document, trailer included.
    if (!SafeWrite::looksComplete(path, size, QByteArrayLiteral("%%EOF"))) {
        QFile::remove(path);
        return fail(QStringLiteral("文件写入不完整"));
    }
    return true;
}

bool print(const PreparedReport &doc, QPrinter &printer, QString *error, int sets)
{
    printer.setFullPage(true);
    QString err;
    if (!paintAll(doc, printer, sets, &err)) {
        if (error)
            *error = QStringLiteral("打印失败：%1").arg(err);
        return false;
    }
    return true;
}

} // namespace Report::Renderer

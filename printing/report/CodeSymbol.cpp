#include "CodeSymbol.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <zint.h>

namespace Report::CodeSymbol
{

namespace
{

struct Symbol {
    Symbol() : s(ZBarcode_Create()) {}
    ~Symbol() { ZBarcode_Delete(s); }
    Symbol(const Symbol &) = delete;
    Symbol &operator=(const Symbol &) = delete;
    zint_symbol *s;
};

int symbology(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Code128:
        return BARCODE_CODE128;
    case CodeKind::Ean13:
        return BARCODE_EANX;
    case CodeKind::QR:
        break;
    }
    return BARCODE_QRCODE;
}

// zint's reasons are English; the user reads these.
QString reasonFor(CodeKind kind, int error)
{
    switch (error) {
    case ZINT_ERROR_TOO_LONG:
        return QStringLiteral("内容过长，%1放不下").arg(kindCaption(kind));
    case ZINT_ERROR_INVALID_DATA:
        return kind == CodeKind::Code128 ? QStringLiteral("含有 Code 128 不能编码的字符（只能是字母、数字和常用符号）")
                                         : QStringLiteral("含有%1不能编码的字符").arg(kindCaption(kind));
    case ZINT_ERROR_INVALID_CHECK:
        return QStringLiteral("第 13 位校验码不正确");
    default:
        return QStringLiteral("无法生成%1（错误 %2）").arg(kindCaption(kind)).arg(error);
    }
}

std::shared_ptr<CodeDrawing> failed(const QString &why)
{
    auto d = std::make_shared<CodeDrawing>();
    d->error = why;
    return d;
}

void collect(const zint_symbol &s, CodeDrawing &out)
{
    const zint_vector &v = *s.vector;
    out.size = QSizeF(v.width, v.height);
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7) // the foreground, or black named as such
            out.bars << QRectF(r->x, r->y, r->width, r->height);
    for (const zint_vector_string *t = v.strings; t; t = t->next)
        out.texts << CodeDrawing::Text{QPointF(t->x, t->y), t->fsize, t->width, t->halign,
                                       QString::fromUtf8(reinterpret_cast<const char *>(t->text))};
}

} // namespace

QString kindCaption(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Code128:
        return QStringLiteral("Code 128 条码");
    case CodeKind::Ean13:
        return QStringLiteral("EAN-13 条码");
    case CodeKind::QR:
        break;
    }
    return QStringLiteral("二维码");
}

QString sampleContent(CodeKind kind)
{
    return kind == CodeKind::Ean13 ? QStringLiteral("6901234567892") : QStringLiteral("SH20260101-0001");
}

std::shared_ptr<const CodeDrawing> encode(CodeKind kind, const QString &content, bool showText, const QSizeF &boxMm)
{
    const QString text = content.trimmed();
    if (text.isEmpty())
        return failed(QStringLiteral("内容为空"));
    if (text.size() > MaxContent)
        return failed(reasonFor(kind, ZINT_ERROR_TOO_LONG));
    if (kind == CodeKind::Ean13) {
        // zint would pad a short number with zeros or make an EAN-8 of it:
        // not the number the form means.
        bool digits = text.size() == 12 || text.size() == 13;
        for (QChar c : text)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits)
            return failed(QStringLiteral("EAN-13 须为 12 或 13 位数字"));
    }
    const QByteArray data = text.toUtf8();
    Symbol sym;
    zint_symbol *s = sym.s;
    s->symbology = symbology(kind);
    s->input_mode = UNICODE_MODE;
    s->show_hrt = showText ? 1 : 0;
    // A code printed next to a frame or a text still scans.
    s->output_options |= BARCODE_QUIET_ZONES;
    auto run = [&] {
        const int e = ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
        return e >= ZINT_ERROR ? e : ZBarcode_Buffer_Vector(s, 0);
    };
    int e = run();
    if (e < ZINT_ERROR && kind != CodeKind::QR && boxMm.width() > 0 && boxMm.height() > 0) {
        // The bars take the height the box leaves beside the text, in the
        // units the width came out in (two to a module).
        const double text = s->vector->height - 2 * s->height;
        const double wanted = boxMm.height() / boxMm.width() * s->vector->width;
        const float height = float(qBound(5.0, (wanted - text) / 2, 1000.0));
        if (qAbs(height - s->height) > 0.5f) {
            ZBarcode_Clear(s);
            s->height = height;
            e = run();
        }
    }
    if (e >= ZINT_ERROR)
        return failed(reasonFor(kind, e));
    auto d = std::make_shared<CodeDrawing>();
    d->square = kind == CodeKind::QR;
    collect(*s, *d);
    if (d->bars.isEmpty())
        return failed(reasonFor(kind, ZINT_ERROR_ENCODING_PROBLEM));
    return d;
}

void paint(QPainter &p, const CodeDrawing &code, const QRectF &box, const QStringList &families)
{
    if (code.size.isEmpty() || box.isEmpty())
        return;
    // Bars only need their widths in proportion, so a barcode fills a box
    // flatter than its own shape; its text keeps its proportions.
    double kx = box.width() / code.size.width(), ky = box.height() / code.size.height();
    if (code.square || ky > kx)
        kx = ky = qMin(kx, ky);
    const double k = qMin(kx, ky);
    const QPointF at(box.center().x() - code.size.width() * kx / 2, box.center().y() - code.size.height() * ky / 2);
    auto place = [&](const QPointF &pt) { return at + QPointF(pt.x() * kx, pt.y() * ky); };
    // One path of all bars: rows of a QR code meet without seams when
    // rasterised, and the PDF gets one filled vector shape.
    QPainterPath bars;
    bars.setFillRule(Qt::WindingFill);
    for (const QRectF &r : code.bars)
        bars.addRect(QRectF(place(r.topLeft()), QSizeF(r.width() * kx, r.height() * ky)));
    p.save();
    p.fillPath(bars, Qt::black);
    if (!code.texts.isEmpty()) {
        p.setPen(Qt::black);
        const double dpi = p.device() ? p.device()->logicalDpiY() : 96;
        for (const CodeDrawing::Text &t : code.texts) {
            QFont f;
            f.setFamilies(families);
            f.setKerning(false);
            double px = t.size * k;
            f.setPointSizeF(qMax(0.5, px * 72.0 / dpi));
            QFontMetricsF fm(f, p.device());
            double w = fm.horizontalAdvance(t.text);
            const double room = t.width * kx;
            if (room > 0 && w > room) { // a wider face than zint measured for
                px *= room / w;
                f.setPointSizeF(qMax(0.5, px * 72.0 / dpi));
                w = QFontMetricsF(f, p.device()).horizontalAdvance(t.text);
            }
            const QPointF base = place(t.baseline);
            const double x = t.align == 1 ? base.x() : t.align == 2 ? base.x() - w : base.x() - w / 2;
            p.setFont(f);
            p.drawText(QPointF(x, base.y()), t.text);
        }
    }
    p.restore();
}

} // namespace Report::CodeSymbol

#include "ReportRenderer.h"

#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>

namespace Report::Renderer
{

namespace
{

QString firstInstalled(const QStringList &names)
{
    for (const QString &name : names)
        if (QFontDatabase::hasFamily(name))
            return name;
    return QString();
}

// The families a template font prints in. For a Windows CJK name that this
// machine lacks: a Latin face of the same kind first (Chinese forms set
// letters and digits in a Times- or Arial-like face), then the CJK face.
// The Latin face also keeps digits after letters ("M8", "SH2026…") in the
// PDF's text layer, which the CJK faces' proportional Latin glyphs lose.
QStringList printFamilies(const QString &family)
{
    static QHash<QString, QStringList> cache;
    const auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return *it;
    const QString cjk = resolveFamily(family);
    QStringList r{cjk};
    if (cjk != family) {
        static const QString serif = firstInstalled(
            {QStringLiteral("Nimbus Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
        static const QString sans = firstInstalled(
            {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
        const QString latin = cjk.contains(QLatin1String("Serif")) || cjk.contains(QLatin1String("AR PL")) ? serif : sans;
        if (!latin.isEmpty())
            r.prepend(latin);
    }
    cache.insert(family, r);
    return r;
}

QFont makeFont(const PreparedItem &it, double points)
{
    QFont f;
    f.setFamilies(printFamilies(it.fontFamily));
    f.setPointSizeF(qMax(points, 1.0));
    f.setBold(it.fontStyle & 1);
    f.setItalic(it.fontStyle & 2);
    f.setUnderline(it.fontStyle & 4);
    f.setStrikeOut(it.fontStyle & 8);
    f.setKerning(false);
    return f;
}

void drawFrame(QPainter &p, const QRectF &r, int sides, double widthPx, const QColor &color)
{
    if (!sides)
        return;
    QPen pen(color, qMax(widthPx, 1.0));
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

// The box the text runs in, in device pixels, turned with the text.
QRectF textBox(const PreparedItem &it, double dpi)
{
    const double k = dpi / 25.4;
    QRectF r(0, 0, it.rect.width() * k, it.rect.height() * k);
    if (it.rotation == 90 || it.rotation == 270)
        r = QRectF(0, 0, r.height(), r.width());
    const double gapX = CellPaddingMm * k, gapY = 0.1 * k;
    return r.adjusted(gapX, gapY, -gapX, -gapY);
}

QString plainText(const QString &text)
{
    QString t = text;
    return t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}


// CJK faces carry tall line boxes (Noto: 1.45 em); a line needs only its
// glyphs' height, so lines may close up to this step and the last line of
// a box gives up its leading.
constexpr double InkEm = 1.1;
constexpr double TightStepEm = 1.12;
// Where the baseline sits in a line's ink band, in em from its top.
constexpr double BaselineEm = 0.9;

double emPixels(double points, const QPaintDevice *dev)
{
    return points * dev->logicalDpiY() / 72.0;
}

// How many lines of this font a box of the given height holds, lines
// closed up to the tight step where the font's own spacing is too loose.
int linesThatFit(double em, double height)
{
    return 1 + qMax(0, int((height + 0.5 - InkEm * em) / (TightStepEm * em)));
}

// The step between lines: the font's own spacing when the block still fits
// the box, else closed up, never below the tight step.
double lineStep(const QFontMetricsF &fm, double em, int lines, double height)
{
    if (lines <= 1)
        return fm.lineSpacing();
    const double room = (height - InkEm * em) / (lines - 1);
    return qMax(TightStepEm * em, qMin(fm.lineSpacing(), room));
}

// Text this box could never show at the smallest size is never measured:
// a box holds at most so many glyphs of a quarter em each.
int charsWorthMeasuring(double em, const QSizeF &box)
{
    const double perLine = box.width() / (0.25 * em) + 2;
    return int(qMin(1e7, perLine * (linesThatFit(em, box.height()) + 1)));
}

// The lines of a text at a width: paragraphs split at line breaks, each
// broken at the width by one layout pass. Stops after maxLines + 1 lines,
// so a caller knows there is more without laying out the rest.
QStringList breakLines(const QString &text, const QFont &f, QPaintDevice *dev, double width, int maxLines)
{
    QStringList lines;
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        if (lines.size() > maxLines)
            break;
        if (para.isEmpty()) {
            lines << para;
            continue;
        }
        QTextLayout layout(para, f, dev);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid() && lines.size() <= maxLines; l = layout.createLine()) {
            l.setLineWidth(width);
            lines << para.mid(l.textStart(), l.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

// The longest start of `line` that fits the width with "…" after it, found
// by halving: about log2(n) measurements, never one per character.
QString elide(const QString &line, const QFontMetricsF &fm, double width)
{
    const QChar ellipsis(0x2026);
    int lo = 0, hi = int(line.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(line.left(mid) + ellipsis) <= width + 0.5)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Never split a surrogate pair.
    if (lo > 0 && line.at(lo - 1).isHighSurrogate())
        --lo;
    return line.left(lo) + ellipsis;
}

bool linesFitWidth(const QStringList &lines, const QFontMetricsF &fm, double width)
{
    for (const QString &l : lines)
        if (fm.horizontalAdvance(l) > width + 0.5)
            return false;
    return true;
}

FittedText fitIn(const PreparedItem &it, const QRectF &inner, QPaintDevice *dev)
{
    FittedText out;
    out.points = it.fontPoints;
    QString text = plainText(it.text);
    if (text.isEmpty() || it.fontPoints <= 0)
        return out;
    const double minPt = qMin(it.fontPoints, MinPoints);
    const double width = inner.width(), height = inner.height();
    // Past what the box can hold at the smallest size nothing is measured.
    const int worth = charsWorthMeasuring(emPixels(minPt, dev), inner.size());
    const bool longer = text.size() > worth;
    if (longer)
        text.truncate(worth);

    // One measurement at the template's size: glyph advances scale with the
    // size (kerning is off), so the widest paragraph tells at once how far a
    // one-line text must shrink, and the total advance how many wrapped
    // lines a size needs at least.
    const QFontMetricsF base(makeFont(it, it.fontPoints), dev);
    const QStringList paras = text.split(QLatin1Char('\n'));
    double widest = 0, total = 0;
    for (const QString &p : paras) {
        const double w = base.horizontalAdvance(p);
        widest = qMax(widest, w);
        total += w;
    }
    auto scaled = [&](double pt) { return pt / it.fontPoints; };
    auto fitted = [&out](double pt, const QStringList &lines) {
        out.points = pt;
        out.lines = lines;
        out.text = lines.join(QLatin1Char('\n'));
        return out;
    };

    // Long product names and large sums shrink to fit their cell, down to a
    // size still readable on a dot-matrix printout.
    if (!longer) {
        for (double pt = it.fontPoints;; pt = qMax(minPt, pt * 0.9)) {
            const double em = emPixels(pt, dev);
            const int room = linesThatFit(em, height);
            if (!it.wordWrap) {
                if (paras.size() <= room && widest * scaled(pt) <= width + 0.5) {
                    const QFontMetricsF fm(makeFont(it, pt), dev);
                    if (linesFitWidth(paras, fm, width))
                        return fitted(pt, paras);
                }
            } else if (total * scaled(pt) <= width * room + 0.5 * room) {
                const QFont f = makeFont(it, pt);
                const QStringList lines = breakLines(text, f, dev, width, room);
                if (lines.size() <= room && linesFitWidth(lines, QFontMetricsF(f, dev), width))
                    return fitted(pt, lines);
            }
            if (pt <= minPt)
                break;
        }
    }

    // At the smallest size a one-line text may still take a second line;
    // only what the box's lines cannot hold is cut with a visible "…".
    const QFont f = makeFont(it, minPt);
    const QFontMetricsF fm(f, dev);
    const int room = linesThatFit(emPixels(minPt, dev), height);
    QStringList lines = breakLines(text, f, dev, width, room);
    out.overflow = longer || lines.size() > room || !linesFitWidth(lines.mid(0, room), fm, width);
    if (lines.size() > room)
        lines = lines.mid(0, room);
    for (int i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        if (fm.horizontalAdvance(lines[i]) > width + 0.5 || (last && out.overflow))
            lines[i] = elide(lines[i], fm, width);
    }
    return fitted(minPt, lines);
}

void drawText(QPainter &p, const PreparedItem &it, QRectF r, double dpi)
{
    if (it.text.isEmpty())
        return;
    const QRectF inner = textBox(it, dpi);
    const FittedText fit = fitIn(it, inner, p.device());
    const QFont font = makeFont(it, fit.points);
    const QFontMetricsF fm(font, p.device());
    const double em = emPixels(fit.points, p.device());
    const int n = int(fit.lines.size());
    const double step = lineStep(fm, em, n, inner.height());
    const double block = (n - 1) * step + InkEm * em;
    double top = 0;
    if (it.alignment & Qt::AlignBottom)
        top = inner.height() - block;
    else if (it.alignment & Qt::AlignVCenter)
        top = (inner.height() - block) / 2;
    p.save();
    p.setClipRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    p.translate(r.center());
    if (it.rotation == 90 || it.rotation == 270)
        p.rotate(it.rotation == 270 ? -90 : 90); // 270 reads bottom to top
    else if (it.rotation == 180)
        p.rotate(180);
    p.translate(-inner.width() / 2, -inner.height() / 2);
    p.setFont(font);
    p.setPen(it.color);
    // Every line is placed by the same measure the fit used, so what was
    // found to fit is what is printed, the last line inside the frame.
    for (int i = 0; i < n; ++i) {
        const QString &line = fit.lines[i];
        const double w = fm.horizontalAdvance(line);
        double x = 0;
        if (it.alignment & Qt::AlignRight)
            x = inner.width() - w;
        else if (it.alignment & Qt::AlignHCenter)
            x = (inner.width() - w) / 2;
        p.drawText(QPointF(x, top + i * step + BaselineEm * em), line);
    }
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

// A code that cannot be printed leaves a box saying why, where it would
// have been, so the gap on the form is never a silent one.
void drawCode(QPainter &p, const PreparedItem &it, const QRectF &r, double dpi)
{
    if (!it.code)
        return;
    if (it.code->error.isEmpty()) {
        CodeSymbol::paint(p, *it.code, r, printFamilies(QStringLiteral("Arial")));
        return;
    }
    const QColor red(200, 0, 0);
    PreparedItem notice;
    notice.rect = it.rect;
    notice.text = QStringLiteral("条码无法打印：%1").arg(it.code->error);
    notice.fontFamily = QStringLiteral("黑体");
    notice.fontPoints = 8;
    notice.color = red;
    notice.wordWrap = true;
    notice.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    p.fillRect(r, QColor(255, 240, 240));
    drawText(p, notice, r, dpi);
    drawFrame(p, r, 15, qMax(1.0, dpi / 96.0), red);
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

QString resolveFamily(const QString &family)
{
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return *it;
    // Windows names of the faces Chinese forms are set in, and the faces of
    // a Linux machine that look most like them, best first.
    static const QStringList song = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC"),
                                     QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB")};
    static const QStringList hei = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                    QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei")};
    static const QStringList kai = {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB"),
                                    QStringLiteral("Noto Serif CJK SC")};
    static const QHash<QString, const QStringList *> faces = {
        {QStringLiteral("宋体"), &song},     {QStringLiteral("simsun"), &song},     {QStringLiteral("新宋体"), &song},
        {QStringLiteral("nsimsun"), &song},  {QStringLiteral("仿宋"), &song},       {QStringLiteral("fangsong"), &song},
        {QStringLiteral("仿宋_gb2312"), &song}, {QStringLiteral("黑体"), &hei},     {QStringLiteral("simhei"), &hei},
        {QStringLiteral("微软雅黑"), &hei},  {QStringLiteral("microsoft yahei"), &hei}, {QStringLiteral("楷体"), &kai},
        {QStringLiteral("kaiti"), &kai},     {QStringLiteral("楷体_gb2312"), &kai}, {QStringLiteral("华文楷体"), &kai},
    };
    QString r;
    if (QFontDatabase::hasFamily(family)) {
        r = family;
    } else if (const QStringList *list = faces.value(family.trimmed().toLower())) {
        for (const QString &name : *list)
            if (QFontDatabase::hasFamily(name)) {
                r = name;
                break;
            }
    }
    if (r.isEmpty())
        r = fallbackFamily();
    cache.insert(family, r);
    return r;
}

FittedText fitText(const PreparedItem &item, double dpi)
{
    QImage probe(1, 1, QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    probe.setDotsPerMeterX(dpm);
    probe.setDotsPerMeterY(dpm);
    return fitIn(item, textBox(item, dpi), &probe);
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
            drawFrame(p, r, it.frameSides, lw, it.frameColor);
            break;
        case PreparedItem::Kind::Line: {
            QPen pen(it.frameColor, qMax(lw, 1.0));
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            p.drawLine(QLineF(it.line.p1() * k, it.line.p2() * k));
            break;
        }
        case PreparedItem::Kind::Rect:
        case PreparedItem::Kind::Ellipse:
            p.setPen(QPen(it.frameColor, qMax(lw, 1.0)));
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
        case PreparedItem::Kind::Code:
            drawCode(p, it, r, dpi);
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
    // The paper exactly as laid out. A wide form is a wide portrait page, so
    // no driver turns it a second time, unless landscape was chosen: then it
    // is the upright sheet turned, and the printer feeds it that way.
    if (page.landscape) {
        const QPageSize size(page.paperSize.transposed(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        return QPageLayout(size, QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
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

// Qt names each embedded glyph after the lowest code point its font maps to
// it, and CJK faces share glyphs between code points: the Kangxi radicals
// (U+2F00…) with the ideographs they look like, 戶 with 户. Copied text would
// read "⾦额" for "金额". Each name that was never printed is put back to the
// printed character with the same glyph. The maps of the text layer are
// plain text of fixed width, so this moves no byte of the file.
class TextLayerNames
{
public:
    explicit TextLayerNames(const PreparedReport &doc)
    {
        QSet<QString> families;
        for (const PreparedPage &page : doc.pages)
            for (const PreparedItem &it : page.items) {
                if (it.kind != PreparedItem::Kind::Text)
                    continue;
                for (QChar c : it.text)
                    m_printed.insert(c.unicode());
                families.insert(it.fontFamily);
            }
        for (const QString &family : families)
            for (const QString &face : printFamilies(family)) {
                QRawFont raw = QRawFont::fromFont(QFont(face));
                if (!raw.isValid())
                    continue;
                QHash<quint32, char16_t> byGlyph;
                for (char16_t c : std::as_const(m_printed)) {
                    const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(c)));
                    if (g.size() == 1 && g[0] != 0)
                        byGlyph.insert(g[0], c);
                }
                m_fonts.append({raw, byGlyph});
            }
    }

    // The printed character a text-layer name stands for; the name itself when it was printed.
    char16_t printed(char16_t name) const
    {
        if (m_printed.contains(name))
            return name;
        for (const auto &[raw, byGlyph] : m_fonts) {
            const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(name)));
            if (g.size() == 1 && byGlyph.contains(g[0]))
                return byGlyph.value(g[0]);
        }
        return name;
    }

private:
    QSet<char16_t> m_printed;
    QList<std::pair<QRawFont, QHash<quint32, char16_t>>> m_fonts;
};

static bool repairTextLayer(const QString &path, const PreparedReport &doc)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = f.readAll();
    f.close();
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    const TextLayerNames names(doc);
    bool changed = false;
    for (qsizetype at = data.indexOf("begincmap"); at >= 0; at = data.indexOf("begincmap", at + 1)) {
        const qsizetype end = data.indexOf("endcmap", at);
        if (end < 0)
            break;
        bool inRange = false, inChar = false;
        for (qsizetype lineStart = at; lineStart < end;) {
            qsizetype lineEnd = data.indexOf('\n', lineStart);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            const QString line = QString::fromLatin1(data.mid(lineStart, lineEnd - lineStart));
            if (line.contains(QLatin1String("beginbfrange")) || line.contains(QLatin1String("beginbfchar"))) {
                inRange = line.contains(QLatin1String("beginbfrange"));
                inChar = !inRange;
            } else if (line.contains(QLatin1String("endbf"))) {
                inRange = inChar = false;
            } else if (inRange || inChar) {
                // Names: after '[' in a range, else the third token of a range or the second of a char.
                const qsizetype bracket = line.indexOf(QLatin1Char('['));
                auto matches = hex.globalMatch(line);
                for (int n = 1; matches.hasNext(); ++n) {
                    const auto m = matches.next();
                    const bool name = bracket >= 0 ? m.capturedStart() > bracket : n == (inRange ? 3 : 2);
                    const char16_t code = char16_t(m.captured(1).toUInt(nullptr, 16));
                    const char16_t good = name ? names.printed(code) : code;
                    if (good == code)
                        continue;
                    data.replace(lineStart + m.capturedStart(1), 4,
                                 QByteArray::number(uint(good), 16).toUpper().rightJustified(4, '0'));
                    changed = true;
                }
            }
            lineStart = lineEnd + 1;
        }
        at = end;
    }
    if (!changed)
        return true;
    return SafeWrite::writeFile(path, data, SafeWrite::Access::KeepPrivate);
}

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
    SafeWrite::File file(path, SafeWrite::Access::Shared);
    if (!file.open())
        return fail(file.error());
    QString err;
    if (!writePdf(doc, file, &err, sets, title)) {
        file.cancel();
        return fail(err);
    }
    const qint64 size = file.written();
    if (!file.commit())
        return fail(file.error());
    // What reached the disk must be the whole document, trailer included.
    if (!SafeWrite::looksComplete(path, size, QByteArrayLiteral("%%EOF"))) {
        QFile::remove(path);
        return fail(QStringLiteral("文件写入不完整"));
    }
    // The text layer is mended in a second atomic write; on failure the
    // complete first one stays.
    if (!repairTextLayer(path, doc))
        return fail(QStringLiteral("无法写入文本层"));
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

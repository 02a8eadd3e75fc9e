/*
 * Lays out report templates into prepared pages. prepare runs one Builder per copy caption and
 * template page, all appending to the same PreparedReport. Each Builder fixes the paper size and
 * orientation and collects the page-level bands in its constructor. run then emits the title, the
 * page header, the master rows, the footers and the summaries, breaking to a new page when a band
 * no longer fits above the page footer. Each visible view becomes a PreparedItem through itemFor,
 * with its text expanded against an ExprContext that tracks the page number and row counters; once
 * an error is set, nothing more is emitted.
 */
#include "ReportLayout.h"

#include "Expression.h"
#include "PictureFile.h"
#include "ReportColor.h"

namespace Report
{

namespace
{

// Combines one horizontal flag with one vertical flag; for example, Right with Center gives
// AlignRight | AlignVCenter.
int qtAlignment(const MemoView &m)
{
    int a = 0;
    switch (m.hAlign) {
    case HAlign::Left:
        a |= Qt::AlignLeft;
        break;
    case HAlign::Right:
        a |= Qt::AlignRight;
        break;
    case HAlign::Center:
        a |= Qt::AlignHCenter;
        break;
    case HAlign::Block:
        a |= Qt::AlignJustify;
        break;
    }
    switch (m.vAlign) {
    case VAlign::Top:
        a |= Qt::AlignTop;
        break;
    case VAlign::Bottom:
        a |= Qt::AlignBottom;
        break;
    case VAlign::Center:
        a |= Qt::AlignVCenter;
        break;
    }
    return a;
}

QColor parseColor(const QString &text)
{
    return colorFromText(text);
}

// Frames fall back to black when the colour text is empty or not understood, while fills from
// parseColor stay invalid.
QColor frameColorOf(const QString &text)
{
    const QColor c = colorFromText(text);
    return c.isValid() ? c : QColor(Qt::black);
}

QString shortened(const QString &text)
{
    // A 50-character text keeps 39 characters plus an ellipsis, so notes quote at most 40
    // characters.
    return text.size() > 40 ? text.left(39) + QChar(0x2026) : text;
}

// Height of the "续下页" / "承上页" lines, millimetres.
constexpr double StripMm = 4.0;

double viewsRight(const Band &b)
{
    // Only visible views count, so a band with none gives 0; template pixels are converted to
    // millimetres.
    double right = 0;
    for (const auto &child : b.children)
        if (const auto *v = dynamic_cast<const View *>(child.get()); v && v->visible)
            right = qMax(right, pxToMm(v->geometry.right()));
    return right;
}

double bandMm(const Band *b)
{
    // A null band, a hidden band and a negative height all add nothing.
    return b && b->visible ? pxToMm(qMax(0.0, b->height)) : 0.0;
}

// A band and the chain of child bands printed after it.
double withChildrenMm(const Page &page, const Band &b)
{
    double total = bandMm(&b);
    int depth = 0;
    // The walk stops at a missing band, at a link back to the starting band, and after 8 links, so
    // a cycle between other bands cannot run on without end.
    for (const Band *c = page.bandByName(b.childName); c && c != &b && depth < 8;
         c = page.bandByName(c->childName), ++depth)
        total += bandMm(c);
    return total;
}

// Whether the page, turned to `paper`, still holds its widest object and
// one page of its bands: the title, headers and footers once, and one row
// of the master band (a shorter page breaks its rows sooner). Captions
// that run down the page's edge are shortened to the turned page.
bool layoutFits(const Page &page, const QSizeF &paper)
{
    // The printable area of the candidate sheet, in millimetres.
    const double width = paper.width() - page.leftMargin - page.rightMargin;
    const double height = paper.height() - page.topMargin - page.bottomMargin;
    double right = 0, need = 0;
    for (const Band *b : page.bands()) {
        if (!b->visible)
            continue;
        right = qMax(right, viewsRight(*b));
        // Master, footer and summary bands count together with their child chains, and child bands
        // count only through the band that names them. Every other visible band counts once.
        if (b->kind == BandKind::MasterData || b->kind == BandKind::Footer || b->kind == BandKind::ReportSummary)
            need += withChildrenMm(page, *b);
        else if (b->kind != BandKind::Child)
            need += bandMm(b);
    }
    // Width allows half a millimetre of slack. Height must also hold two strips; for example, a
    // 297 mm sheet with 10 mm margins takes objects reaching up to 277.5 mm.
    return right <= width + 0.5 && need + StripMm * 2 <= height + 0.01;
}

class Builder
{
public:
    Builder(const Page &page, const LayoutInput &in, PreparedReport &out) : m_page(page), m_in(in), m_out(out)
    {
        // Each paper dimension is clamped to the range 10 to 2000 mm.
        m_paper = QSizeF(page.paperWidth, page.paperHeight).expandedTo(QSizeF(10, 10)).boundedTo(QSizeF(2000, 2000));
        // The chosen orientation turns the sheet when the form was laid out
        // the other way, provided the form still fits on the turned sheet
        // (it then breaks its rows sooner or later). A form that does not
        // fit keeps its own shape, and the preview says so.
        m_landscape = in.orientation == Orientation::Landscape;
        const bool wantPortrait = in.orientation == Orientation::Portrait;
        const bool tall = m_paper.width() < m_paper.height(), wide = m_paper.width() > m_paper.height();
        // The sheet is turned only when the requested orientation disagrees with its shape, so a
        // square sheet is never turned.
        if ((m_landscape && tall) || (wantPortrait && wide)) {
            if (layoutFits(page, m_paper.transposed())) {
                m_paper.transpose();
            } else {
                const QString note = m_landscape ? QStringLiteral("此模板横向放不下，已按模板原方向打印")
                                                 : QStringLiteral("此模板纵向放不下，已按模板原方向打印（宽幅模板可在“打印设置”中选横向）");
                // Several pages or copies can raise the same note, so duplicates are skipped.
                if (!out.notices.contains(note))
                    out.notices << note;
            }
        }
        m_content = QRectF(page.leftMargin, page.topMargin, m_paper.width() - page.leftMargin - page.rightMargin,
                           m_paper.height() - page.topMargin - page.bottomMargin);
        // When the margins leave less than 5 mm in either direction, the whole sheet is used
        // instead.
        if (m_content.width() < 5 || m_content.height() < 5)
            m_content = QRectF(QPointF(0, 0), m_paper);
        for (const DataSet &ds : in.dataSets)
            m_ctx.dataSets.insert(ds.name(), &ds);
        m_ctx.today = in.today;
        // Only the first visible page footer, page header and header are kept, while the heights
        // of all visible footers add up. The strip font is that of the first memo in the first
        // visible master band that has one.
        for (Band *b : page.bands()) {
            if (b->kind == BandKind::PageFooter && b->visible && !m_pageFooter)
                m_pageFooter = b;
            if (b->kind == BandKind::PageHeader && b->visible && !m_pageHeader)
                m_pageHeader = b;
            if (b->kind == BandKind::Header && b->visible && !m_header)
                m_header = b;
            if (b->kind == BandKind::Footer && b->visible)
                m_footerMm += withChildrenMm(page, *b);
            if (b->kind == BandKind::MasterData && b->visible && !m_stripFont)
                for (const auto &child : b->children)
                    if (const auto *memo = dynamic_cast<const MemoView *>(child.get())) {
                        m_stripFont = &memo->font;
                        break;
                    }
            if (b->kind == BandKind::MasterData || b->kind == BandKind::Header)
                m_tableRight = qMax(m_tableRight, viewsRight(*b));
        }
        // With no views in the header or master bands, the strips span the whole content width.
        if (m_tableRight <= 0)
            m_tableRight = m_content.width();
    }

    // The order is fixed. newPage opens a page to draw on; then come the title, the page header,
    // the rows, the footers and the summaries. finishPage places the last page footer, and the
    // total page count is filled in only once every page exists.
    void run(const QString &caption)
    {
        m_caption = caption;
        // Row counters restart for every copy and template page.
        m_ctx.printedRows.clear();
        m_ctx.pageFirstRow.clear();
        // Page numbers and the page total are counted from this run's first page, so each copy is
        // numbered from 1.
        m_firstPage = int(m_out.pages.size());
        m_pageIndex = -1;
        newPage();
        for (Band *b : m_page.bands())
            if (b->kind == BandKind::ReportTitle && b->visible)
                emitWithChildren(*b, 0);
        if (m_pageHeader) // on the first page it follows the title
            emitBand(*m_pageHeader, 0);

        Band *master = m_page.band(BandKind::MasterData);
        if (master && master->visible)
            runMaster(*master);

        for (Band *b : m_page.bands())
            if (b->kind == BandKind::Footer && b->visible)
                emitKeepingTogether(*b);
        for (Band *b : m_page.bands())
            if (b->kind == BandKind::ReportSummary && b->visible)
                emitKeepingTogether(*b);
        finishPage();
        fillTotalPages();
    }

private:
    double bandHeight(const Band &b) const { return pxToMm(qMax(0.0, b.height)); }
    // The page footer sits at the foot of the content area, so the flow of bands must stop above
    // it.
    double bottomLimit() const { return m_content.bottom() - (m_pageFooter ? bandHeight(*m_pageFooter) : 0); }
    // The 0.01 mm tolerance lets a band that exactly fills the remaining space stay on the page
    // despite rounding.
    bool fits(double h) const { return m_y + h <= bottomLimit() + 0.01; }

    bool stopped() const { return !m_out.error.isEmpty(); }

    void newPage()
    {
        // A page that is still open is being left in mid-flow and gets the continued strip.
        // Neither the very first call, where the index is -1, nor a call after finishPage adds
        // one.
        const bool continued = m_pageIndex >= m_firstPage && !m_pageFinished;
        if (continued)
            emitStrip(ContinuedText, qMin(m_y, bottomLimit() - StripMm));
        finishPage();
        if (stopped())
            return;
        // Page subtotals start again with the rows of the new page.
        m_ctx.pageFirstRow = m_ctx.printedRows;
        // The page count covers all copies, so the limit applies to the combined output.
        if (m_out.pages.size() >= ReportLayout::MaxPages) {
            m_out.error = QStringLiteral("产生的页面过多（超过 %1 页）").arg(ReportLayout::MaxPages);
            return;
        }
        PreparedPage p;
        p.paperSize = m_paper;
        p.landscape = m_landscape && m_paper.width() > m_paper.height();
        m_out.pages.append(p);
        m_pageIndex = int(m_out.pages.size()) - 1;
        m_y = m_content.top();
        // For example, when this run started at page 4, index 6 prints as page 3.
        m_ctx.page = m_pageIndex - m_firstPage + 1;
        // On the first page, run places the page header itself, after the title.
        if (m_pageIndex > m_firstPage && m_pageHeader)
            emitBand(*m_pageHeader, 0);
        if (continued) {
            emitStrip(ContinuationText, m_y);
            m_y += StripMm;
        }
        // The column header repeats only while master rows are being printed.
        if (m_pageIndex > m_firstPage && m_inDetail && m_header)
            emitBand(*m_header, 0);
        m_pageFinished = false;
    }

    void finishPage()
    {
        // Does nothing before the first page exists or when the page is already finished, so
        // repeated calls add at most one footer.
        if (m_pageIndex < 0 || m_pageFinished)
            return;
        m_pageFinished = true;
        if (m_pageFooter) {
            const double saved = m_y;
            // The page footer is drawn at the foot of the content area, and m_y is then restored
            // so the flow position stays where it was.
            m_y = m_content.bottom() - bandHeight(*m_pageFooter);
            emitBand(*m_pageFooter, 0);
            m_y = saved;
        }
    }

    void runMaster(const Band &master)
    {
        // The band's own data set takes priority over the input's detail data set; a data set that
        // is not found gives zero rows.
        const QString dsName = master.dataSetName.isEmpty() ? m_in.detailDataSet : master.dataSetName;
        const DataSet *ds = m_ctx.dataSets.value(dsName);
        const int rows = ds ? ds->rowCount() : 0;
        const double h = bandHeight(master);
        if (m_header)
            emitBand(*m_header, 0);
        m_inDetail = true;
        // Band::readFields keeps pageMaxRow between 1 and 500, which makes it usable as the
        // divisor below.
        const int maxRow = master.pageMaxRow;
        int onPage = 0;
        for (int i = 0; i < rows && !stopped(); ++i) {
            const bool last = i == rows - 1;
            // With maxRow 15, rows 15, 30 and so on start new pages.
            const bool ruleBreak = master.fixedRows && i > 0 && i % maxRow == 0;
            // Every row but the last leaves room for "续下页"; the last one
            // goes over with the footer rather than leave it alone.
            const bool full = !fits(h + (last ? 0 : StripMm));
            // The last row moves to a new page along with the footers when they do not fit
            // together here but do fit on a fresh page.
            const bool strandsFooter = last && !fits(h + m_footerMm) && h + m_footerMm <= freshPageRoom() + 0.01;
            // Requiring at least one row per page means a band taller than the page cannot cause
            // endless page breaks.
            if (onPage > 0 && (ruleBreak || full || strandsFooter)) {
                newPage();
                onPage = 0;
            }
            // Set before the band is emitted so that its expressions see this row; printedRows
            // holds the count of rows printed so far.
            m_ctx.currentRow.insert(dsName, i);
            m_ctx.line = i + 1;
            m_ctx.printedRows.insert(dsName, i + 1);
            emitBand(master, i);
            ++onPage;
            // For fixed-row masters, the child band is used as the blank padding row, not as a
            // per-row child.
            if (!master.fixedRows)
                emitChildren(master, i, 0);
        }
        if (master.fixedRows) {
            // The last page is filled up to maxRow with blank ruled rows; a
            // note without lines still shows one empty ruled page.
            const Band *blank = m_page.bandByName(master.childName);
            // 20 rows with maxRow 15 leave 5 on the last page, so 10 blank rows follow; 30 rows
            // leave 15 and no blank rows; 0 rows give a full page of blank rows.
            const int lastPageRows = rows == 0 ? 0 : (rows % maxRow == 0 ? maxRow : rows % maxRow);
            m_ctx.currentRow.insert(dsName, -1);
            m_ctx.line = 0;
            for (int i = lastPageRows; i < maxRow && !stopped(); ++i) {
                // Without a named child band, the master band itself is repeated as the padding
                // row.
                const Band &b = blank ? *blank : master;
                // Fewer blank rows rather than a footer alone on the next page.
                if (!fits(bandHeight(b) + (rows > 0 ? m_footerMm : 0)))
                    break;
                emitBand(b, -1);
            }
        }
        m_inDetail = false;
        // Footers and summaries after the loop see the last real row, or -1 when the data set is
        // empty.
        m_ctx.currentRow.insert(dsName, rows > 0 ? rows - 1 : -1);
    }

    void emitKeepingTogether(const Band &b)
    {
        // Adds up the band and its child chain so they can move to a new page as one block.
        double total = bandHeight(b);
        for (const Band *c = m_page.bandByName(b.childName); c && total < 1e6; c = m_page.bandByName(c->childName))
            total += bandHeight(*c);
        // An empty page is kept even if the block does not fit, since a new page would not hold it
        // either.
        if (!fits(total) && m_y > m_content.top() + 0.01)
            newPage();
        emitWithChildren(b, 0);
    }

    void emitWithChildren(const Band &b, int depth)
    {
        emitBand(b, 0);
        emitChildren(b, 0, depth);
    }

    void emitChildren(const Band &b, int row, int depth)
    {
        // Recursion stops after depth 8, at a band that names itself, and at a missing or hidden
        // child.
        if (depth > 8)
            return;
        const Band *c = m_page.bandByName(b.childName);
        if (!c || c == &b || !c->visible)
            return;
        // Each child breaks to a new page on its own when it does not fit.
        if (!fits(bandHeight(*c)))
            newPage();
        emitBand(*c, row);
        emitChildren(*c, row, depth + 1);
    }

    // Room for bands on a page that starts after a break.
    double freshPageRoom() const
    {
        // Subtracts what every continued page carries: the page header, the continuation strip and
        // the column header.
        return bottomLimit() - m_content.top() - bandMm(m_pageHeader) - StripMm - bandMm(m_header);
    }

    void emitStrip(const QString &text, double y)
    {
        PreparedItem it;
        it.kind = PreparedItem::Kind::Text;
        // The strip runs from the content's left edge across the table's width and is
        // right-aligned, so its text ends under the last column.
        it.rect = QRectF(m_content.left(), y, m_tableRight, StripMm);
        it.text = text;
        // When the master band has no memo, the family of a default Font is used.
        it.fontFamily = m_stripFont ? m_stripFont->family : Font().family;
        it.fontPoints = 8;
        it.alignment = Qt::AlignRight | Qt::AlignVCenter;
        m_out.pages[m_pageIndex].items.append(it);
    }

    void emitBand(const Band &band, int row)
    {
        Q_UNUSED(row);
        if (stopped())
            return;
        PreparedPage &page = m_out.pages[m_pageIndex];
        // Views are placed relative to the band's top-left corner, at the current flow position.
        const QPointF origin(m_content.left(), m_y);
        for (const auto &child : band.children) {
            const auto *view = dynamic_cast<const View *>(child.get());
            if (!view || !view->visible)
                continue;
            const auto *memo = dynamic_cast<const MemoView *>(view);
            const auto *code = dynamic_cast<const CodeView *>(view);
            QString text;
            // The memo named by captionObject prints the copy caption instead of its own text.
            if (memo)
                text = (!m_in.captionObject.isEmpty() && memo->name == m_in.captionObject)
                           ? m_caption
                           : Expression::expand(memo->text, m_ctx, memo->formatKind, memo->formatString);
            else if (code)
                text = Expression::expand(code->expression, m_ctx, FormatKind::Text, QString());
            // A code of nothing (a blank padding row, an empty field) is left out.
            if (code && text.trimmed().isEmpty())
                continue;
            std::optional<PreparedItem> item = ReportLayout::itemFor(*view, origin, text, pictureFor(*view));
            if (!item)
                continue;
            // A barcode that fails to encode is noted once per distinct message, and its item is
            // still added to the page.
            if (item->code && !item->code->error.isEmpty()) {
                const QString note = QStringLiteral("条码对象 %1 未打印：%2（内容“%3”）")
                                         .arg(view->name, item->code->error, shortened(text.trimmed()));
                if (!m_out.notices.contains(note))
                    m_out.notices << note;
            }
            // A caption that runs down the edge of an upright page ends at
            // the foot of a turned one.
            const bool top = band.kind == BandKind::PageHeader || band.kind == BandKind::ReportTitle;
            // Only items that start more than 5 mm above the content bottom are cut off there.
            if (top && item->rect.bottom() > m_content.bottom() && item->rect.top() < m_content.bottom() - 5)
                item->rect.setBottom(m_content.bottom());
            // itemCount spans all pages and copies; once MaxItems is exceeded, the error stops
            // every later emit.
            if (++m_out.itemCount > ReportLayout::MaxItems) {
                m_out.error = QStringLiteral("产生的打印对象过多（超过 %1 个）").arg(ReportLayout::MaxItems);
                return;
            }
            page.items.append(*item);
        }
        // The flow advances by the band height even when every view in the band was skipped.
        m_y += bandHeight(band);
    }

    // A named picture from the settings wins; otherwise the file the
    // template links. Either is kept at print resolution for its box, once
    // per box size; a linked file that cannot be used is named once in the
    // notices, since the note then prints without it.
    QImage pictureFor(const View &view)
    {
        const auto *pic = dynamic_cast<const PictureView *>(&view);
        if (!pic)
            return QImage();
        const QSizeF sizeMm(pxToMm(pic->geometry.width()), pxToMm(pic->geometry.height()));
        const QString size = QString::number(pic->geometry.width()) + QLatin1Char('x') +
                             QString::number(pic->geometry.height());
        const auto named = m_in.pictures.constFind(view.name);
        // A picture stored in the settings counts only when it is not null; otherwise the file
        // link is tried.
        const bool fromSettings = named != m_in.pictures.constEnd() && !named->isNull();
        if (!fromSettings && pic->fileLink.trimmed().isEmpty())
            return QImage();
        // The "=" prefix keeps a view name apart from a file link. The pixel size is part of the
        // key because each box size is scaled separately.
        const QString key = (fromSettings ? QStringLiteral("=") + view.name : pic->fileLink) + QLatin1Char('|') + size;
        auto it = m_pictures.constFind(key);
        if (it != m_pictures.constEnd())
            return *it;
        QImage img;
        if (fromSettings) {
            img = atPrintResolution(*named, sizeMm);
        } else {
            QString why;
            img = loadPicture(pic->fileLink, m_in.pictureFolder, sizeMm, &why);
            const QString note = QStringLiteral("模板图片 %1 未打印：%2").arg(pic->fileLink.trimmed(), why);
            if (img.isNull() && !m_out.notices.contains(note))
                m_out.notices << note;
        }
        // Failed loads are cached as null images too, so the same file is not tried again for the
        // same box.
        return *m_pictures.insert(key, img);
    }

    void fillTotalPages()
    {
        // Only text items are searched for the marker, and only on this run's pages.
        const QString total = QString::number(m_out.pages.size() - m_firstPage);
        for (int p = m_firstPage; p < m_out.pages.size(); ++p)
            for (PreparedItem &it : m_out.pages[p].items)
                if (it.kind == PreparedItem::Kind::Text)
                    it.text.replace(Expression::TotalPagesMarker, total);
    }

    const Page &m_page;
    const LayoutInput &m_in;
    PreparedReport &m_out;
    ExprContext m_ctx;
    QSizeF m_paper;
    bool m_landscape = false;
    QRectF m_content;
    // Picture cache keyed by source and box size in pixels.
    QHash<QString, QImage> m_pictures;
    const Band *m_pageFooter = nullptr;
    const Band *m_pageHeader = nullptr;
    const Band *m_header = nullptr;
    const Font *m_stripFont = nullptr;
    double m_footerMm = 0;
    double m_tableRight = 0;
    QString m_caption;
    int m_firstPage = 0;
    int m_pageIndex = -1;
    // Starts out true so that the first newPage neither finishes a page nor adds a continued
    // strip.
    bool m_pageFinished = true;
    bool m_inDetail = false;
    // Flow position in millimetres from the top of the sheet; each emitted band advances it.
    double m_y = 0;
};

} // namespace

std::optional<PreparedItem> ReportLayout::itemFor(const View &view, const QPointF &originMm, const QString &text,
                                                  const QImage &picture)
{
    const QRectF g = view.geometry;
    // Converts pixel geometry to millimetres and offsets it by the origin.
    const QRectF r(originMm.x() + pxToMm(g.left()), originMm.y() + pxToMm(g.top()), pxToMm(g.width()),
                   pxToMm(g.height()));
    PreparedItem item;
    item.name = view.name;
    item.rect = r;
    if (const auto *m = dynamic_cast<const MemoView *>(&view)) {
        item.kind = PreparedItem::Kind::Text;
        item.text = text;
        item.fontFamily = m->font.family;
        item.fontPoints = m->font.pointSize();
        item.fontStyle = m->font.style;
        const QColor c = parseColor(m->font.color);
        // The font colour defaults to black, while an unset fill stays invalid.
        item.color = c.isValid() ? c : QColor(Qt::black);
        item.alignment = qtAlignment(*m);
        item.wordWrap = m->wordWrap;
        item.rotation = m->rotation;
        item.frameSides = m->frameSides;
        item.frameWidth = pxToMm(m->frameWidth);
        item.frameColor = frameColorOf(m->frameColor);
        item.fill = parseColor(m->fillColor);
    } else if (const auto *p = dynamic_cast<const PictureView *>(&view)) {
        if (picture.isNull())
            return std::nullopt; // no picture: the place stays blank
        item.kind = PreparedItem::Kind::Image;
        item.image = picture;
        item.keepAspect = p->keepAspectRatio;
        item.center = p->center;
    } else if (const auto *l = dynamic_cast<const LineView *>(&view)) {
        item.kind = PreparedItem::Kind::Line;
        // The line runs from the box's top-left corner to its bottom-right corner, so a zero
        // height gives a horizontal line and a zero width a vertical one.
        item.line = QLineF(r.topLeft(), r.bottomRight());
        item.frameWidth = pxToMm(l->frameWidth);
        item.frameColor = frameColorOf(l->frameColor);
    } else if (const auto *c = dynamic_cast<const CodeView *>(&view)) {
        item.kind = PreparedItem::Kind::Code;
        item.code = CodeSymbol::encode(c->kind, text, c->showText, r.size());
        item.text = text;
    } else if (const auto *s = dynamic_cast<const ShapeView *>(&view)) {
        // A round rectangle becomes a Rect item with roundCorners set.
        item.kind = s->shape == ShapeKind::Ellipse ? PreparedItem::Kind::Ellipse : PreparedItem::Kind::Rect;
        item.roundCorners = s->shape == ShapeKind::RoundRectangle;
        item.frameWidth = pxToMm(s->frameWidth);
        item.frameColor = frameColorOf(s->frameColor);
        item.fill = parseColor(s->fillColor);
    } else {
        return std::nullopt;
    }
    return item;
}

PreparedReport ReportLayout::prepare(const Document &doc, const LayoutInput &input)
{
    PreparedReport out;
    // All copies go into one report, and copyStarts records the index of each copy's first page.
    out.notices = input.notices;
    QStringList captions = input.copyCaptions;
    // An empty caption list still gives one copy, with an empty caption.
    if (captions.isEmpty())
        captions << QString();
    for (const QString &caption : captions) {
        out.copyStarts << int(out.pages.size());
        for (const Page *page : doc.pages()) {
            Builder b(*page, input, out);
            b.run(caption);
            if (!out.error.isEmpty()) {
                // An error discards every page but keeps the notices and the error message.
                out.pages.clear();
                return out;
            }
        }
    }
    return out;
}

} // namespace Report

#include "ReportLayout.h"

#include "Expression.h"

namespace Report
{

namespace
{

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

// Colours as the format writes them: a decimal BGR number, or a name/#hex.
QColor parseColor(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QColor();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok) {
        if (n < 0 || n > 0xFFFFFF)
            return QColor(); // system colours and "none" (clNone)
        return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
    }
    QColor c = QColor::fromString(t);
    return c.isValid() ? c : QColor();
}

class Builder
{
public:
    Builder(const Page &page, const LayoutInput &in, PreparedReport &out) : m_page(page), m_in(in), m_out(out)
    {
        m_paper = QSizeF(page.paperWidth, page.paperHeight);
        if (in.orientation && *in.orientation != page.orientation)
            m_paper.transpose();
        m_paper = m_paper.expandedTo(QSizeF(10, 10)).boundedTo(QSizeF(2000, 2000));
        m_content = QRectF(page.leftMargin, page.topMargin, m_paper.width() - page.leftMargin - page.rightMargin,
                           m_paper.height() - page.topMargin - page.bottomMargin);
        if (m_content.width() < 5 || m_content.height() < 5)
            m_content = QRectF(QPointF(0, 0), m_paper);
        for (const DataSet &ds : in.dataSets)
            m_ctx.dataSets.insert(ds.name(), &ds);
        for (Band *b : page.bands()) {
            if (b->kind == BandKind::PageFooter && b->visible && !m_pageFooter)
                m_pageFooter = b;
            if (b->kind == BandKind::PageHeader && b->visible && !m_pageHeader)
                m_pageHeader = b;
            if (b->kind == BandKind::Header && b->visible && !m_header)
                m_header = b;
        }
    }

    void run(const QString &caption)
    {
        m_caption = caption;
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
    double bottomLimit() const { return m_content.bottom() - (m_pageFooter ? bandHeight(*m_pageFooter) : 0); }
    bool fits(double h) const { return m_y + h <= bottomLimit() + 0.01; }

    bool stopped() const { return !m_out.error.isEmpty(); }

    void newPage()
    {
        finishPage();
        if (stopped())
            return;
        if (m_out.pages.size() >= ReportLayout::MaxPages) {
            m_out.error = QStringLiteral("产生的页面过多（超过 %1 页）").arg(ReportLayout::MaxPages);
            return;
        }
        PreparedPage p;
        p.paperSize = m_paper;
        m_out.pages.append(p);
        m_pageIndex = int(m_out.pages.size()) - 1;
        m_y = m_content.top();
        m_ctx.page = m_pageIndex - m_firstPage + 1;
        if (m_pageIndex > m_firstPage && m_pageHeader)
            emitBand(*m_pageHeader, 0);
        if (m_pageIndex > m_firstPage && m_inDetail && m_header)
            emitBand(*m_header, 0);
        m_pageFinished = false;
    }

    void finishPage()
    {
        if (m_pageIndex < 0 || m_pageFinished)
            return;
        m_pageFinished = true;
        if (m_pageFooter) {
            const double saved = m_y;
            m_y = m_content.bottom() - bandHeight(*m_pageFooter);
            emitBand(*m_pageFooter, 0);
            m_y = saved;
        }
    }

    void runMaster(const Band &master)
    {
        const QString dsName = master.dataSetName.isEmpty() ? m_in.detailDataSet : master.dataSetName;
        const DataSet *ds = m_ctx.dataSets.value(dsName);
        const int rows = ds ? ds->rowCount() : 0;
        const double h = bandHeight(master);
        if (m_header)
            emitBand(*m_header, 0);
        m_inDetail = true;
        const int maxRow = master.pageMaxRow;
        int onPage = 0;
        for (int i = 0; i < rows && !stopped(); ++i) {
            const bool ruleBreak = master.fixedRows && i > 0 && i % maxRow == 0;
            if (ruleBreak || (!fits(h) && onPage > 0)) {
                newPage();
                onPage = 0;
            }
            m_ctx.currentRow.insert(dsName, i);
            m_ctx.line = i + 1;
            emitBand(master, i);
            ++onPage;
            if (!master.fixedRows)
                emitChildren(master, i, 0);
        }
        if (master.fixedRows) {
            // The last page is filled up to maxRow with blank ruled rows; a
            // note without lines still shows one empty ruled page.
            const Band *blank = m_page.bandByName(master.childName);
            const int lastPageRows = rows == 0 ? 0 : (rows % maxRow == 0 ? maxRow : rows % maxRow);
            m_ctx.currentRow.insert(dsName, -1);
            m_ctx.line = 0;
            for (int i = lastPageRows; i < maxRow && !stopped(); ++i) {
                const Band &b = blank ? *blank : master;
                if (!fits(bandHeight(b)))
                    break;
                emitBand(b, -1);
            }
        }
        m_inDetail = false;
        m_ctx.currentRow.insert(dsName, rows > 0 ? rows - 1 : -1);
    }

    void emitKeepingTogether(const Band &b)
    {
        double total = bandHeight(b);
        for (const Band *c = m_page.bandByName(b.childName); c && total < 1e6; c = m_page.bandByName(c->childName))
            total += bandHeight(*c);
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
        if (depth > 8)
            return;
        const Band *c = m_page.bandByName(b.childName);
        if (!c || c == &b || !c->visible)
            return;
        if (!fits(bandHeight(*c)))
            newPage();
        emitBand(*c, row);
        emitChildren(*c, row, depth + 1);
    }

    void emitBand(const Band &band, int row)
    {
        Q_UNUSED(row);
        if (stopped())
            return;
        PreparedPage &page = m_out.pages[m_pageIndex];
        const QPointF origin(m_content.left(), m_y);
        for (const auto &child : band.children) {
            const auto *view = dynamic_cast<const View *>(child.get());
            if (!view || !view->visible)
                continue;
            const auto *memo = dynamic_cast<const MemoView *>(view);
            QString text;
            if (memo)
                text = (!m_in.captionObject.isEmpty() && memo->name == m_in.captionObject)
                           ? m_caption
                           : Expression::expand(memo->text, m_ctx, memo->formatKind, memo->formatString);
            std::optional<PreparedItem> item =
                ReportLayout::itemFor(*view, origin, text, m_in.pictures.value(view->name));
            if (!item)
                continue;
            if (++m_out.itemCount > ReportLayout::MaxItems) {
                m_out.error = QStringLiteral("产生的打印对象过多（超过 %1 个）").arg(ReportLayout::MaxItems);
                return;
            }
            page.items.append(*item);
        }
        m_y += bandHeight(band);
    }

    void fillTotalPages()
    {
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
    QRectF m_content;
    const Band *m_pageFooter = nullptr;
    const Band *m_pageHeader = nullptr;
    const Band *m_header = nullptr;
    QString m_caption;
    int m_firstPage = 0;
    int m_pageIndex = -1;
    bool m_pageFinished = true;
    bool m_inDetail = false;
    double m_y = 0;
};

} // namespace

std::optional<PreparedItem> ReportLayout::itemFor(const View &view, const QPointF &originMm, const QString &text,
                                                  const QImage &picture)
{
    const QRectF g = view.geometry;
    const QRectF r(originMm.x() + pxToMm(g.left()), originMm.y() + pxToMm(g.top()), pxToMm(g.width()),
                   pxToMm(g.height()));
    PreparedItem item;
    item.rect = r;
    if (const auto *m = dynamic_cast<const MemoView *>(&view)) {
        item.kind = PreparedItem::Kind::Text;
        item.text = text;
        item.fontFamily = m->font.family;
        item.fontPoints = m->font.pointSize();
        item.fontStyle = m->font.style;
        const QColor c = parseColor(m->font.color);
        item.color = c.isValid() ? c : QColor(Qt::black);
        item.alignment = qtAlignment(*m);
        item.wordWrap = m->wordWrap;
        item.rotation = m->rotation;
        item.frameSides = m->frameSides;
        item.frameWidth = pxToMm(m->frameWidth);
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
        item.line = QLineF(r.topLeft(), r.bottomRight());
        item.frameWidth = pxToMm(l->frameWidth);
    } else if (const auto *s = dynamic_cast<const ShapeView *>(&view)) {
        item.kind = s->shape == ShapeKind::Ellipse ? PreparedItem::Kind::Ellipse : PreparedItem::Kind::Rect;
        item.roundCorners = s->shape == ShapeKind::RoundRectangle;
        item.frameWidth = pxToMm(s->frameWidth);
        item.fill = parseColor(s->fillColor);
    } else {
        return std::nullopt;
    }
    return item;
}

PreparedReport ReportLayout::prepare(const Document &doc, const LayoutInput &input)
{
    PreparedReport out;
    out.notices = input.notices;
    QStringList captions = input.copyCaptions;
    if (captions.isEmpty())
        captions << QString();
    for (const QString &caption : captions) {
        out.copyStarts << int(out.pages.size());
        for (const Page *page : doc.pages()) {
            Builder b(*page, input, out);
            b.run(caption);
            if (!out.error.isEmpty()) {
                out.pages.clear();
                return out;
            }
        }
    }
    return out;
}

} // namespace Report

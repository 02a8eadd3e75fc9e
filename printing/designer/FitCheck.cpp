/*
 * Collects human-readable warnings page by page: first objects that stick out of their band or off
 * the paper, then a fixed-row detail band that no longer fits one sheet. The object check is
 * purely geometric and works in pixels, with a half-pixel tolerance. The row check lays out a copy
 * of the page with sample data holding exactly one page of rows.
 */
#include "FitCheck.h"

#include "SampleNote.h"
#include "report/ReportLayout.h"

namespace Designer::FitCheck
{

namespace
{

constexpr double Slack = 0.5; // pixels: rounding in old files is no fault

void checkObjects(const Report::Page &page, QStringList &out)
{
    // Band coordinates start at the left margin, so the paper runs from -leftRoom to contentW +
    // rightRoom.
    const double contentW = Report::mmToPx(page.paperWidth - page.leftMargin - page.rightMargin);
    const double leftRoom = Report::mmToPx(page.leftMargin), rightRoom = Report::mmToPx(page.rightMargin);
    for (Report::Band *b : page.bands())
        for (const auto &c : b->children) {
            const auto *v = c->as<Report::View>();
            if (!v || !v->visible)
                continue;
            const QRectF g = v->geometry.normalized();
            // Off the paper is tested first, so each object gets at most one warning; a view that
            // is off the paper is not also reported as outside its band.
            if (g.left() < -leftRoom - Slack || g.right() > contentW + rightRoom + Slack)
                out << QStringLiteral("对象 %1 超出纸张").arg(v->name);
            else if (g.left() < -Slack || g.top() < -Slack || g.right() > b->width + Slack ||
                     g.bottom() > b->height + Slack)
                out << QStringLiteral("对象 %1 超出带区 %2").arg(v->name, b->name);
        }
}

void checkFixedRows(const Report::Page &page, QStringList &out)
{
    const Report::Band *master = page.band(Report::BandKind::MasterData);
    // Only a visible MasterData band with fixed rows can spill in this way.
    if (!master || !master->fixedRows || !master->visible)
        return;
    // One note with exactly a page of lines must print on one sheet.
    Report::Document single;
    // The layout runs on a one-page clone, so the document being edited is never touched.
    single.children.push_back(page.clone());
    Report::LayoutInput in;
    in.dataSets = SampleNote::dataSets(master->pageMaxRow);
    const Report::PreparedReport r = Report::ReportLayout::prepare(single, in);
    if (r.pages.size() > 1)
        out << QStringLiteral("每页 %1 行的明细放不下一页纸，会打印到第二页").arg(master->pageMaxRow);
}

} // namespace

QStringList warnings(const Report::Document &doc)
{
    QStringList out;
    for (const Report::Page *page : doc.pages()) {
        checkObjects(*page, out);
        checkFixedRows(*page, out);
    }
    return out;
}

} // namespace Designer::FitCheck

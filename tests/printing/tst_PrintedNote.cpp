// The printed note as a shop hands it over: the shipped templates laid out
// with real notes and checked with the layout's own geometry, the Song face
// in the PDF, and text that never shrinks out of reach.
#include "ADOHelper.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "PageCheck.h"
#include "PrintFixture.h"
#include "PrintService.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QProcess>
#include <QTest>

using Report::PreparedItem;
using Report::PreparedPage;
using Report::PreparedReport;

namespace
{

// Names of the shipped templates that print detail rows; each is prepared by name through
// PrintService::prepare, and the data-driven tests add Receipt to them for rows that cover every
// template.
const QStringList detailTemplates = {QStringLiteral("三等分（固定行数）"),   QStringLiteral("三等分（自适应行数）"),
                                     QStringLiteral("二等分（固定行数）"),   QStringLiteral("二等分（自适应行数）"),
                                     QStringLiteral("A4纸张（固定行数）"),   QStringLiteral("A4纸张（自适应行数）"),
                                     QStringLiteral("标准送货单（固定行数）")};
// The one template without a detail table: pageFaults is called with hasLines false for it, so no
// 商品 rows are expected, and wording skips the column headings for it.
const QString Receipt = QStringLiteral("三等分无明细");
// The family that the Song-style Windows face names must resolve to; songFace and
// pdfEmbedsTheSongFace skip when this family is not installed.
const QString Song = QStringLiteral("Noto Serif CJK SC");

// Address, telephone and bank, as shops fill the bottom remark.
const QString ThreeLineRemark = QStringLiteral("地址：苏州市吴中区木渎镇金山路18号\r\n电话：0512-66668888  手机：13912345678\r\n"
                                               "开户行：中国农业银行苏州木渎支行  账号：6228 4800 1234 5678");

// Writes "1" to the Main keys isLian2 and isLian3, then stores the title, the three-line bottom
// remark and the right-side remark in print settings row 1. It returns only the database update's
// result, so callers wrap it in QVERIFY; after it, pages() expects three copies.
bool setUpShop()
{
    IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("isLian2"), QStringLiteral("1"));
    IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("isLian3"), QStringLiteral("1"));
    return ADOHelper::UpdateData(QStringLiteral("UPDATE tb_PrintSetting SET DeliveryTitle = ?, BottomRemark = ?, "
                                                "RightRemark = ? WHERE id = 1"),
                                 {QStringLiteral("砚溪五金建材商行"), ThreeLineRemark,
                                  QStringLiteral("白联存根 红联客户 黄联财务")});
}

// Collects the non-empty text items of pages from up to but not including to, in page order and
// then item order; wording passes the first copy's end so captions of later copies are not mixed
// in.
QStringList texts(const PreparedReport &doc, int from, int to)
{
    QStringList out;
    for (int p = from; p < to; ++p)
        for (const PreparedItem &it : doc.pages[p].items)
            if (it.kind == PreparedItem::Kind::Text && !it.text.isEmpty())
                out << it.text;
    return out;
}

// Returns the first text item whose text starts with prefix, or nullptr if there is none. The
// prefix match lets "备注：" find the remark item whose text runs on with the remark lines. The
// pointer points into page.items, so it is only usable while that page lives.
const PreparedItem *findText(const PreparedPage &page, const QString &prefix)
{
    for (const PreparedItem &it : page.items)
        if (it.kind == PreparedItem::Kind::Text && it.text.startsWith(prefix))
            return &it;
    return nullptr;
}

// Allows 0.05 of slack on each edge so an item that ends on the paper edge after rounding still
// passes: a right edge at width + 0.03 passes, width + 0.06 fails.
bool inside(const QRectF &r, const QSizeF &paper)
{
    const double e = 0.05;
    return r.left() >= -e && r.top() >= -e && r.right() <= paper.width() + e && r.bottom() <= paper.height() + e;
}

// Every rule a printed page must keep, as one message per broken rule.
QStringList pageFaults(const PreparedReport &doc, int lines, bool hasLines)
{
    QStringList faults;
    // copyStarts holds the first page index of each copy, so copy c spans from its start up to the
    // next copy's start, or up to the page count for the last copy; for example, starts {0, 2, 4}
    // with 6 pages give pages 0-1, 2-3 and 4-5.
    const int copies = int(doc.copyStarts.size());
    for (int c = 0; c < copies; ++c) {
        const int first = doc.copyStarts[c];
        const int end = c + 1 < copies ? doc.copyStarts[c + 1] : int(doc.pages.size());
        QStringList products;
        for (int p = first; p < end; ++p) {
            const PreparedPage &page = doc.pages[p];
            // Page numbers in messages count from 1 within the copy, not across the document.
            const QString where = QStringLiteral("copy %1 page %2: ").arg(c + 1).arg(p - first + 1);
            int rowsHere = 0;
            for (const PreparedItem &it : page.items) {
                // Line items carry their geometry in line, not rect, so their box is built from
                // the two endpoints; normalized() gives a positive width and height for a line
                // drawn right to left or bottom up.
                const QRectF r = it.kind == PreparedItem::Kind::Line ? QRectF(it.line.p1(), it.line.p2()).normalized()
                                                                     : it.rect;
                if (!inside(r, page.paperSize))
                    faults << where + QStringLiteral("outside the page: ") + it.text;
                // Images, lines and empty texts are only checked against the paper; the size and
                // row checks below apply to non-empty text alone.
                if (it.kind != PreparedItem::Kind::Text || it.text.isEmpty())
                    continue;
                // fitText at 300 dpi gives the size the text is actually drawn at after any
                // shrinking. Both the template size and the drawn size must reach MinPoints, with
                // 0.01 of slack for floating-point results.
                const double drawn = Report::Renderer::fitText(it, 300).points;
                if (it.fontPoints < Report::Renderer::MinPoints || drawn < Report::Renderer::MinPoints - 0.01)
                    faults << where + QStringLiteral("%1 pt: %2").arg(drawn).arg(it.text);
                // A product row is a text starting with 商品, and its first space-separated word is
                // its name, so "商品3 …" yields "商品3"; gathering names across all pages of the copy
                // lets one comparison catch lost, repeated or reordered lines.
                if (it.text.startsWith(QStringLiteral("商品"))) {
                    products << it.text.section(QLatin1Char(' '), 0, 0);
                    ++rowsHere;
                }
            }
            // The page holding the total (found by 合计金额：) must also hold at least one product row,
            // unless the note has no lines or the template no detail table.
            if (findText(page, QStringLiteral("合计金额：")) && hasLines && lines > 0 && rowsHere == 0)
                faults << where + QStringLiteral("footer alone");
            // continues holds on every page of a copy except its last, and continued on every page
            // except its first. For a three-page copy: page 1 shows only 续下页, page 2 both marks,
            // page 3 only 承上页, and a one-page copy shows neither.
            const bool continues = p + 1 < end, continued = p > first;
            if (continues != bool(findText(page, Report::ContinuedText)))
                faults << where + QStringLiteral("续下页 wrong");
            if (continued != bool(findText(page, Report::ContinuationText)))
                faults << where + QStringLiteral("承上页 wrong");
        }
        // The expected names run 商品1 to 商品lines; the list stays empty when hasLines is false, so
        // the receipt must print no product row at all.
        QStringList want;
        for (int i = 1; hasLines && i <= lines; ++i)
            want << QStringLiteral("商品%1").arg(i);
        if (products != want)
            faults << QStringLiteral("copy %1 lines: %2").arg(c + 1).arg(products.join(QLatin1Char(',')));
    }
    return faults;
}

// Builds a lone text item at the origin, sized in mm, in 宋体 and aligned top left, so fitText can
// be driven directly without a template or layout.
PreparedItem textItem(const QString &text, double wMm, double hMm, double points, bool wrap)
{
    PreparedItem it;
    it.kind = PreparedItem::Kind::Text;
    it.rect = QRectF(0, 0, wMm, hMm);
    it.text = text;
    it.fontFamily = QStringLiteral("宋体");
    it.fontPoints = points;
    it.wordWrap = wrap;
    it.alignment = Qt::AlignLeft | Qt::AlignTop;
    return it;
}

} // namespace

class TestPrintedNote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void wording_data()
    {
        QTest::addColumn<QString>("name");
        // One row per template, receipt included, each named after its template.
        for (const QString &n : detailTemplates + QStringList{Receipt})
            QTest::newRow(qPrintable(n)) << n;
    }

    // Every shipped template carries the reference form's captions, fields
    // and formats.
    void wording()
    {
        QFETCH(QString, name);
        TestEnv env;
        QVERIFY(setUpShop());
        // With 50 lines the note runs over several pages. value(1, …) falls back to the total page
        // count when there is only one copy, so the first copy's texts are always the ones read.
        QVERIFY(PrintFixture::insertNote(QStringLiteral("SH20260331001"), 50));
        const auto doc = PrintService::prepare(QStringLiteral("SH20260331001"), name);
        QVERIFY(doc);
        const int end = doc->copyStarts.value(1, int(doc->pages.size()));
        const QStringList all = texts(*doc, 0, end);
        QStringList want = {QStringLiteral("砚溪五金建材商行"),
                            QStringLiteral("送  货  单"),
                            QStringLiteral("NO. SH20260331001"),
                            QStringLiteral("客户名称：华丰建材商行"),
                            QStringLiteral("制单人员：李会计"),
                            QStringLiteral("联系方式：王建国 / 13800138000"),
                            QStringLiteral("送货日期：2026年03月31日"),
                            QStringLiteral("送货地址：江苏省苏州市吴中区东山镇太湖路88号"),
                            QStringLiteral("合计金额：壹仟伍佰元整"),
                            QStringLiteral("￥15,937.50"),
                            QStringLiteral("备注：") + ThreeLineRemark,
                            QStringLiteral("客户单位及经手人（盖章）："),
                            QStringLiteral("送货单位及经手人（盖章）："),
                            QStringLiteral("白联存根 红联客户 黄联财务"),
                            QStringLiteral("①存根联")};
        if (name != Receipt)
            want << QStringList{QStringLiteral("货号"), QStringLiteral("名 称 及 规 格"), QStringLiteral("单位"),
                                QStringLiteral("数量"),  QStringLiteral("单 价"),         QStringLiteral("金  额"),
                                QStringLiteral("625.00")};
        // Each wanted string must equal a whole text item, not just occur inside one.
        for (const QString &w : want)
            QVERIFY2(all.contains(w), qPrintable(w));

        // Geometry is checked on the first page only.
        const PreparedPage &page = doc->pages[0];
        const PreparedItem *title = findText(page, QStringLiteral("砚溪五金建材商行"));
        // The title's fontStyle must have its lowest bit set, and the title must be centred
        // horizontally.
        QVERIFY(title->fontStyle & 1);
        QVERIFY(title->alignment & Qt::AlignHCenter);
        const PreparedItem *side = findText(page, QStringLiteral("白联存根"));
        // The side remark is rotated 270 and must reach within 13 of the right paper edge; the
        // copy caption sits on that edge too, wholly above the side remark.
        QCOMPARE(side->rotation, 270);
        QVERIFY(side->rect.right() > page.paperSize.width() - 13);
        const PreparedItem *caption = findText(page, QStringLiteral("①存根联"));
        QVERIFY(caption->rect.right() > page.paperSize.width() - 13 && caption->rect.bottom() < side->rect.top());
        // For each numeric column heading, every non-empty cell framed on all four sides
        // (frameSides 15) whose left edge lies within 0.01 of the heading's must be right-aligned;
        // requiring at least one such cell stops the check from passing on an empty column.
        if (name != Receipt)
            for (const QString &heading : {QStringLiteral("数量"), QStringLiteral("单 价"), QStringLiteral("金  额")}) {
                const PreparedItem *head = findText(page, heading);
                QVERIFY(head);
                int cells = 0;
                for (const PreparedItem &it : page.items)
                    if (it.frameSides == 15 && !it.text.isEmpty() && it.text != heading &&
                        qAbs(it.rect.left() - head->rect.left()) < 0.01) {
                        QVERIFY2(it.alignment & Qt::AlignRight, qPrintable(it.text));
                        ++cells;
                    }
                QVERIFY(cells > 0);
            }
    }

    // The logo stands at the top left of the form.
    void logoTopLeft()
    {
        TestEnv env;
        // A plain 300 by 100 image, saved into the test environment, becomes the configured logo
        // for every template below.
        const QString logo = env.path(QStringLiteral("logo.png"));
        QImage img(300, 100, QImage::Format_RGB32);
        img.fill(Qt::darkBlue);
        QVERIFY(img.save(logo));
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_PrintSetting SET Logo = ? WHERE id = 1"), {logo}));
        QVERIFY(PrintFixture::insertNote(QStringLiteral("SH1"), 2));
        // On the first page of each detail template, found follows the image items of that page
        // and must end true: top-left corner within 13 of the paper's top-left.
        for (const QString &name : detailTemplates) {
            const auto doc = PrintService::prepare(QStringLiteral("SH1"), name);
            QVERIFY(doc);
            bool found = false;
            for (const PreparedItem &it : doc->pages[0].items)
                if (it.kind == PreparedItem::Kind::Image)
                    found = it.rect.left() < 13 && it.rect.top() < 13;
            QVERIFY2(found, qPrintable(name));
        }
    }

    void pages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("landscape");
        // Every template in both orientations; the row name gets 横向 for landscape and 纵向 for
        // portrait.
        for (const QString &n : detailTemplates + QStringList{Receipt})
            for (bool landscape : {false, true})
                QTest::newRow(qPrintable(n + (landscape ? QStringLiteral(" 横向") : QStringLiteral(" 纵向"))))
                    << n << landscape;
    }

    // Notes of 0 to 50 lines in three copies: no text below 7 pt, nothing
    // outside the paper, every line once and in order, the footer never
    // alone, "续下页"/"承上页" exactly where a copy runs on, and the
    // three-line remark whole. Landscape never clips the form.
    void pages()
    {
        QFETCH(QString, name);
        QFETCH(bool, landscape);
        TestEnv env;
        QVERIFY(setUpShop());
        // isPortrait is "0" for landscape and "1" for portrait, and it is written before any note
        // is prepared.
        IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("isPortrait"),
                                  landscape ? QStringLiteral("0") : QStringLiteral("1"));
        // The counts run from an empty note and one line up to 50, with neighbouring counts so
        // page breaks fall on either side of several boundaries.
        for (int lines : {0, 1, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 19, 20, 21, 22, 30, 31, 50}) {
            // The note number is zero-padded to three digits, e.g. 7 lines gives "SH007", so each
            // count is a note of its own.
            const QString no = QStringLiteral("SH%1").arg(lines, 3, 10, QLatin1Char('0'));
            QVERIFY(PrintFixture::insertNote(no, lines));
            const auto doc = PrintService::prepare(no, name);
            QVERIFY(doc);
            QCOMPARE(doc->copyStarts.size(), 3);
            const QStringList faults = pageFaults(*doc, lines, name != Receipt);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 lines: ").arg(lines) + faults.join(QLatin1Char('\n'))));
            // The remark is looked up on the last page of the whole document, i.e. the last copy,
            // and must print without overflow.
            const PreparedItem *remark = findText(doc->pages.last(), QStringLiteral("备注："));
            QVERIFY(remark);
            const Report::Renderer::FittedText fit = Report::Renderer::fitText(*remark, 300);
            QVERIFY2(!fit.overflow, qPrintable(fit.text));

            // A page turns only when the whole form still fits; the shipped
            // wide forms cannot stand up, and keep their shape with a notice.
            const QSizeF paper = doc->pages[0].paperSize;
            // Templates named A4… or 标准… are upright forms; all others are wide.
            const bool upright = name.startsWith(QStringLiteral("A4")) || name.startsWith(QStringLiteral("标准"));
            // Except when landscape is asked for an upright form, the paper is wide exactly when
            // the form is wide: wide forms stay wide even in portrait, and upright forms stay
            // upright.
            if (!landscape || !upright)
                QVERIFY2((paper.width() > paper.height()) == !upright, qPrintable(name));
            // A notice is expected exactly when the setting could not be followed: an upright form
            // asked to turn but still taller than wide, or a wide form asked for portrait.
            // Example: a wide form in portrait gives refused true, so notices must not be empty.
            const bool refused = (landscape && upright && paper.width() < paper.height()) || (!landscape && !upright);
            QCOMPARE(doc->notices.isEmpty(), !refused);
        }
    }

    // With logo and QR code set, a 62-character address and 60-character
    // product names: no text or picture covers another on any page of any
    // shipped template, the address is never cut, a long name is cut on no
    // form but wraps inside its row, and the three-line remark prints whole.
    void nothingCoveredOrCut_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &n : detailTemplates + QStringList{Receipt})
            QTest::newRow(qPrintable(n)) << n;
    }

    void nothingCoveredOrCut()
    {
        QFETCH(QString, name);
        TestEnv env;
        QVERIFY(setUpShop());
        // A 600 by 200 logo and a 300 by 300 QR code are set, so two pictures compete for space on
        // every page.
        QImage logo(600, 200, QImage::Format_RGB32), qr(300, 300, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        qr.fill(Qt::black);
        QVERIFY(logo.save(env.path(QStringLiteral("logo.png"))) && qr.save(env.path(QStringLiteral("qr.png"))));
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_PrintSetting SET Logo = ?, QRCode = ? WHERE id = 1"),
                                      {env.path(QStringLiteral("logo.png")), env.path(QStringLiteral("qr.png"))}));
        const QString address = QStringLiteral("江苏省苏州市吴中区东山镇太湖路88号华丰建材城西区三号楼二单元底商十二号门面（靠近东山农贸市场的北门停车场入口处东侧第二间）");
        // The lengths are pinned so the texts stay the sizes this test is about: 62 for the
        // address, 60 for the name.
        QCOMPARE(address.size(), 62);
        const QString product = QStringLiteral("不锈钢六角螺栓加长型国标三零四材质镀锌防锈处理一箱二百只装适用于钢结构幕墙工程及户外设备安装固定用途广泛（另附安装说明）");
        QCOMPARE(product.size(), 60);
        QVERIFY(PrintFixture::insertNote(QStringLiteral("SH1"), 3));
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_DeliveryMain SET CustomerAddress = ?"), {address}));
        // Only the detail row whose index is 2 gets the long name; "index" is quoted in the SQL.
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_DeliveryDetail SET Product = ? WHERE \"index\" = 2"),
                                      {product}));
        auto doc = PrintService::prepare(QStringLiteral("SH1"), name);
        QVERIFY(doc);
        // When the only notice is the portrait refusal, the test switches to landscape and
        // prepares the note again; the second result must carry no notice at all.
        if (doc->notices == QStringList{QStringLiteral("此模板纵向放不下，已按模板原方向打印（宽幅模板可在“打印设置”中选横向）")}) {
            // A wide form, printed the way its user sets it up: 横向.
            IniHelper::WriteIniBool(QStringLiteral("Main"), QStringLiteral("isPortrait"), false);
            doc = PrintService::prepare(QStringLiteral("SH1"), name);
            QVERIFY(doc);
        }
        QVERIFY2(doc->notices.isEmpty(), qPrintable(doc->notices.join(QLatin1Char('\n'))));
        int pictures = 0;
        for (int p = 0; p < doc->pages.size(); ++p) {
            // overlappingBoxes returns one message per overlap on a page; each page must return
            // none.
            const QStringList covered = Report::overlappingBoxes(doc->pages[p]);
            QVERIFY2(covered.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(p + 1) + covered.join(QLatin1Char('\n'))));
            for (const PreparedItem &it : doc->pages[p].items) {
                pictures += it.kind == PreparedItem::Kind::Image;
                if (it.kind != PreparedItem::Kind::Text)
                    continue;
                // Only the address, the long product name and the remark must print whole; other
                // texts are left to pageFaults-style checks elsewhere.
                const bool mustFit = it.text.contains(address) || it.text == product || it.text.startsWith(QStringLiteral("备注："));
                if (!mustFit)
                    continue;
                const Report::Renderer::FittedText fit = Report::Renderer::fitText(it, 300);
                // The standard form's name column is too narrow for two lines
                // of 30 characters at 7 pt: there, and only there, "…" ends
                // the second line.
                const bool narrow = it.text == product && name.startsWith(QStringLiteral("标准"));
                // overflow must be true on the standard form's product cell and false on every
                // other must-fit text.
                QVERIFY2(fit.overflow == narrow, qPrintable(it.text + QStringLiteral(" → ") + fit.text));
                QVERIFY(fit.points >= Report::Renderer::MinPoints - 0.01);
                // The long name must take exactly two lines on every template, whether or not it
                // is cut.
                if (it.text == product)
                    QVERIFY2(fit.lines.size() == 2, qPrintable(fit.lines.join(QLatin1Char('|'))));
            }
        }
        // Logo and QR code appear once on every page, so the picture count is twice the page
        // count.
        QCOMPARE(pictures, 2 * int(doc->pages.size()));
    }

    // The 12-line note that filled a half sheet exactly: the footer keeps its
    // lines, three copies are three sheets.
    void halfSheetTwelveLines()
    {
        TestEnv env;
        QVERIFY(setUpShop());
        QVERIFY(PrintFixture::insertNote(QStringLiteral("SH12"), 12));
        // Three copies in three pages means each copy fits on one page, with the footer kept
        // beside its twelve lines.
        const auto doc = PrintService::prepare(QStringLiteral("SH12"), QStringLiteral("二等分（自适应行数）"));
        QVERIFY(doc);
        QCOMPARE(doc->pages.size(), 3);
    }

    void fitText_data()
    {
        // Each row gives a text, a box in mm, the template size in points, word wrap, whether the
        // result must overflow, and how many lines must show.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<int>("linesShown");
        // A short caption that fits keeps its 9 pt and one line.
        QTest::newRow("fits at its size") << QStringLiteral("合计金额：") << 40.0 << 6.0 << 9.0 << false << false << 1;
        // Wrapped into a 25 by 5 mm box, the name still does not fit at the smallest size: one
        // line shows, cut.
        QTest::newRow("long name cut at 7 pt")
            << QStringLiteral("不锈钢六角螺栓 M8×40 国标304 加长型 镀锌 防锈 一箱二百只装") << 25.0 << 5.0 << 9.0 << true << true
            << 1;
        QTest::newRow("three remark lines") << ThreeLineRemark << 150.0 << 12.5 << 8.0 << true << false << 3;
        // A fourth remark line fits once the text shrinks to the floor; four lines show with no
        // cut.
        QTest::newRow("four lines close up at 7 pt")
            << ThreeLineRemark + QStringLiteral("\r\n税号：91320506MA1XXXXXX") << 150.0 << 12.5 << 8.0 << true << false << 4;
        // With a fifth line, four lines show and the last is cut.
        QTest::newRow("a fifth line is cut")
            << ThreeLineRemark + QStringLiteral("\r\n税号：91320506MA1XXXXXX\r\n传真：0512-66668889") << 150.0 << 12.5 << 8.0
            << true << true << 4;
        // Without word wrap the text still breaks onto a second line at the smallest size instead
        // of being cut.
        QTest::newRow("one-line box takes a second line at 7 pt")
            << QStringLiteral("江苏省苏州市吴中区东山镇太湖路88号华丰建材城西区三号楼") << 40.0 << 6.0 << 9.0 << false << false << 2;
        // A template size below MinPoints is kept, not raised.
        QTest::newRow("template's own small size kept")
            << QStringLiteral("小字") << 20.0 << 4.0 << 6.0 << false << false << 1;
    }

    // Text shrinks no further than 7 pt (a smaller template size stays as it
    // is); what still does not fit ends in a visible "…".
    void fitText()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, points);
        QFETCH(bool, wrap);
        QFETCH(bool, overflow);
        QFETCH(int, linesShown);
        const PreparedItem it = textItem(text, width, height, points, wrap);
        const Report::Renderer::FittedText fit = Report::Renderer::fitText(it, 300);
        QCOMPARE(fit.overflow, overflow);
        // The floor is the smaller of the template size and MinPoints: a 6 pt template may draw at
        // 6 pt, a 9 pt template no lower than MinPoints.
        QVERIFY(fit.points >= qMin(points, Report::Renderer::MinPoints) - 0.01);
        // U+2026 is the ellipsis; it must end the text exactly when the result overflows.
        QCOMPARE(fit.text.endsWith(QChar(0x2026)), overflow);
        // The lines shown are counted as newlines in the fitted text plus one.
        QCOMPARE(int(fit.text.count(QLatin1Char('\n'))) + 1, linesShown);
        // A single line that fits must keep its template size exactly, not just stay above the
        // floor.
        if (!overflow && linesShown == 1)
            QCOMPARE(fit.points, points);
    }

    void songFace_data()
    {
        QTest::addColumn<QString>("family");
        // Song, Kai and the monospaced Song names form the serif rows; the Hei and YaHei names
        // form the sans rows.
        QTest::addColumn<QString>("kind"); // serif: the Song face; sans: any other CJK face
        for (const char *f : {"宋体", "SimSun", "新宋体", "NSimSun", "楷体"})
            QTest::newRow(f) << QString::fromUtf8(f) << QStringLiteral("serif");
        for (const char *f : {"黑体", "SimHei", "微软雅黑"})
            QTest::newRow(f) << QString::fromUtf8(f) << QStringLiteral("sans");
    }

    // Windows face names print in the nearest face of this machine.
    void songFace()
    {
        QFETCH(QString, family);
        QFETCH(QString, kind);
        if (!QFontDatabase::hasFamily(Song))
            QSKIP("Noto Serif CJK SC is not installed (fonts-noto-cjk)");
        // Whatever family resolveFamily returns must be installed; serif names must map exactly to
        // Song, sans names to any other family.
        const QString got = Report::Renderer::resolveFamily(family);
        QVERIFY(QFontDatabase::hasFamily(got));
        if (kind == QLatin1String("serif"))
            QCOMPARE(got, Song);
        else
            QVERIFY2(got != Song, qPrintable(got));
    }

    // The PDF carries a subset of the Song face and real text.
    void pdfEmbedsTheSongFace()
    {
        if (!QFontDatabase::hasFamily(Song))
            QSKIP("Noto Serif CJK SC is not installed (fonts-noto-cjk)");
        TestEnv env;
        QVERIFY(setUpShop());
        QVERIFY(PrintFixture::insertNote(QStringLiteral("SH20260331009"), 3));
        const QString pdf = env.path(QStringLiteral("song.pdf"));
        QVERIFY(PrintService::exportPdf(QStringLiteral("SH20260331009"), QStringLiteral("标准送货单（固定行数）"), pdf));
        QProcess fonts;
        // pdffonts lists the PDF's fonts one per row; a row whose name starts with NotoSerifCJK
        // and that has a " yes " field is taken as the embedded face.
        fonts.start(QStringLiteral("pdffonts"), {pdf});
        // Waits up to 30 s for pdffonts to finish.
        QVERIFY(fonts.waitForFinished(30000));
        const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
        bool embedded = false;
        for (const QString &l : list.split(QLatin1Char('\n')))
            embedded = embedded || (l.startsWith(QStringLiteral("NotoSerifCJK")) && l.contains(QStringLiteral(" yes ")));
        QVERIFY2(embedded, qPrintable(list));
        // Only the glyphs used: the whole face is over 10 MB.
        QVERIFY2(QFileInfo(pdf).size() < 1024 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
        // The text pulled from the PDF must contain a caption and an amount, so the glyphs map
        // back to characters.
        const QString text = PrintFixture::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("客户单位及经手人（盖章）：")), qPrintable(text));
        // Either the total or a row amount is accepted as the printed amount.
        QVERIFY(text.contains(QStringLiteral("15,937.50")) || text.contains(QStringLiteral("75.00")));
    }
};

KAIDAN_TEST(TestPrintedNote)
#include "tst_PrintedNote.moc"

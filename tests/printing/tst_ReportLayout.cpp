/*
 * Tests ReportLayout::prepare on a small FR3 template built in memory: fixture writes the XML,
 * Fr3::read parses it, and prepare lays it out from a LayoutInput carrying detail rows, copy
 * captions, orientation, the date and named pictures. Each resulting page is reduced by describe
 * to a short code of filled and blank ruled rows, footer and continuation marks, and these codes
 * are compared with the expected ones. Further tests cover turning the paper, totals and variables
 * in the page footer, and pictures filled by name.
 */
#include "report/Fr3Io.h"
#include "report/ReportLayout.h"
#include "TestRunner.h"

#include <QTest>

using namespace Report;

namespace
{

// 100 x 200 mm, no margins: a page header holding the copy caption, a
// column header, 10 mm rows (ruled; a fixed master's child is the blank
// ruled row), a
// 10 mm data footer and a 10 mm page footer. Flowing pages hold 18 rows.
QByteArray fixture(bool fixed, int maxRow)
{
    // Band and memo heights are given in units of 96 per inch, so 10 mm becomes 10 × 96 / 25.4 ≈
    // 37.8; this value fills every %1.
    const double mm10 = 10 * 96 / 25.4;
    return QStringLiteral(R"(<TfrxReport>
  <TfrxReportPage PaperWidth="100" PaperHeight="200" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0">
    <TfrxPageHeader Name="PH" Height="0"><TfrxMemoView Name="mmLian" Width="50" Height="20" Text="x"/></TfrxPageHeader>
    <TfrxHeader Name="H" Height="%1"><TfrxMemoView Name="Head" Width="50" Height="%1" Text="HEAD"/></TfrxHeader>
    <TfrxMasterData Name="M" Height="%1" DataSetName="frxDsDetail" FixedRows="%2" PageMaxRow="%3"%4>
      <TfrxMemoView Name="Cell" Width="50" Height="%1" Frame.Typ="15" Text="[frxDsDetail.&quot;index&quot;]"/>
    </TfrxMasterData>
    <TfrxChild Name="Blank" Height="%1"><TfrxMemoView Name="Empty" Width="50" Height="%1" Frame.Typ="15" Text=""/></TfrxChild>
    <TfrxFooter Name="F" Height="%1"><TfrxMemoView Name="Total" Width="50" Height="%1" Text="TOTAL"/></TfrxFooter>
    <TfrxPageFooter Name="PF" Height="%1"><TfrxMemoView Name="PageNo" Width="50" Height="%1" Text="[Page#]/[TotalPages#]"/></TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>)")
        .arg(mm10)
        .arg(fixed ? QStringLiteral("True") : QStringLiteral("False"))
        .arg(maxRow)
        .arg(fixed ? QStringLiteral(" Child=\"Blank\"") : QString())
        .toUtf8();
}

// One page as "filled+blank", a trailing T when the footer is on it; ^ and
// v for "承上页" at its head and "续下页" at its foot.
QString describe(const PreparedPage &p, const QString &caption)
{
    // Items framed on all four sides (frameSides 15) are rows: an empty text counts as blank, any
    // other as filled. Example: a continued page with 1 filled and 14 blank rows and the footer
    // gives "^1+14T"; "!caption" is added when the page lacks its copy's caption.
    int filled = 0, blank = 0;
    bool total = false, captioned = false, continued = false, continues = false;
    for (const PreparedItem &it : p.items) {
        if (it.frameSides == 15)
            (it.text.isEmpty() ? blank : filled)++;
        total = total || it.text == QLatin1String("TOTAL");
        captioned = captioned || it.text == caption;
        continued = continued || it.text == ContinuationText;
        continues = continues || it.text == ContinuedText;
    }
    return QStringLiteral("%1%2+%3%4%5%6")
        .arg(continued ? QStringLiteral("^") : QString())
        .arg(filled)
        .arg(blank)
        .arg(total ? QStringLiteral("T") : QString())
        .arg(continues ? QStringLiteral("v") : QString())
        .arg(captioned ? QString() : QStringLiteral("!caption"));
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT
private slots:
    void pages_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("maxRow");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("expected"); // per page: filled+blank rows, T = footer
        // captions sets how many copies are laid out; expected holds the pages of all copies in
        // order.
        const QStringList one{QStringLiteral("①存根联")};
        const QStringList three{QStringLiteral("①存根联"), QStringLiteral("②客户联"), QStringLiteral("③财务联")};
        QTest::newRow("fixed 3") << 3 << true << 15 << one << QStringList{"3+12T"};
        QTest::newRow("fixed 15: one page, no blank rows") << 15 << true << 15 << one << QStringList{"15+0T"};
        // With PageMaxRow 15, 16 lines fill one page, and the second page holds the last line plus
        // 14 blank rows to make up 15.
        QTest::newRow("fixed 16: second page padded by 14")
            << 16 << true << 15 << one << QStringList{"15+0v", "^1+14T"};
        QTest::newRow("fixed 30") << 30 << true << 15 << one << QStringList{"15+0v", "^15+0T"};
        QTest::newRow("fixed 0: one empty ruled page") << 0 << true << 15 << one << QStringList{"0+15T"};
        // PageMaxRow 6 caps the fixed page at 6 rows even though more would fit on the paper.
        QTest::newRow("fixed 7 of 6") << 7 << true << 6 << one << QStringList{"6+0v", "^1+5T"};
        QTest::newRow("fixed 16, three copies") << 16 << true << 15 << three
                                                << QStringList{"15+0v", "^1+14T", "15+0v", "^1+14T", "15+0v", "^1+14T"};
        // A flowing page holds 17 rows and "续下页", or 17 rows and the footer.
        QTest::newRow("flowing 3") << 3 << false << 15 << one << QStringList{"3+0T"};
        QTest::newRow("flowing 17 keeps footer") << 17 << false << 15 << one << QStringList{"17+0T"};
        // 18 lines do not all fit beside the footer, so one line moves over with it instead of the
        // footer standing alone.
        QTest::newRow("flowing 18: the last line goes with the footer")
            << 18 << false << 15 << one << QStringList{"17+0v", "^1+0T"};
        QTest::newRow("flowing 40") << 40 << false << 15 << one << QStringList{"17+0v", "^17+0v", "^6+0T"};
        QTest::newRow("flowing 20, two copies")
            << 20 << false << 15 << three.mid(0, 2) << QStringList{"17+0v", "^3+0T", "17+0v", "^3+0T"};
    }

    void pages()
    {
        QFETCH(int, lines);
        QFETCH(bool, fixed);
        QFETCH(int, maxRow);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, expected);
        Fr3::LoadResult t = Fr3::read(fixture(fixed, maxRow));
        QVERIFY2(t.ok(), qPrintable(t.error));
        QList<QVariantList> rows;
        // Each row has one value, its 1-based index, shown by the Cell memo.
        for (int i = 1; i <= lines; ++i)
            rows << QVariantList{i};
        LayoutInput in;
        in.dataSets = {DataSet(QStringLiteral("frxDsDetail"), {QStringLiteral("index")}, rows)};
        in.copyCaptions = captions;
        const PreparedReport doc = ReportLayout::prepare(*t.document, in);
        QStringList got;
        // Pages per copy come from the expected codes: 6 codes for 3 captions give 2. Page p then
        // belongs to caption p / perCopy, and qMax keeps the division valid when there are no
        // codes.
        const int perCopy = int(expected.size() / captions.size());
        for (int p = 0; p < doc.pages.size(); ++p)
            got << describe(doc.pages[p], captions.value(p / qMax(1, perCopy)));
        QCOMPARE(got, expected);
        QCOMPARE(doc.copyStarts.size(), captions.size());

        // rows keep their order across pages; page numbers count within a copy
        QStringList numbers, pageNos;
        // Row order and page numbers are checked on the first copy only.
        for (int p = 0; p < perCopy; ++p)
            for (const PreparedItem &it : doc.pages[p].items) {
                if (it.frameSides == 15 && !it.text.isEmpty())
                    numbers << it.text;
                // Row texts are bare numbers, so only the page-number memo contains "/".
                if (it.text.contains(QLatin1Char('/')))
                    pageNos << it.text;
            }
        QStringList want;
        for (int i = 1; i <= lines; ++i)
            want << QString::number(i);
        QCOMPARE(numbers, want);
        QCOMPARE(pageNos.size(), perCopy);
        // The last page number reads N/N, e.g. "2/2", because TotalPages# counts within the copy.
        QCOMPARE(pageNos.last(), QStringLiteral("%1/%1").arg(perCopy));
    }

    void orientation_data()
    {
        QTest::addColumn<QSizeF>("paper");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("orientation"); // 0 portrait, 1 landscape
        QTest::addColumn<QSizeF>("expected");
        QTest::addColumn<bool>("noted");
        QTest::newRow("flowing page turns") << QSizeF(100, 200) << false << 1 << QSizeF(200, 100) << false;
        QTest::newRow("fixed rows turn too, breaking sooner")
            << QSizeF(100, 200) << true << 1 << QSizeF(200, 100) << false;
        // Turned, this narrow page is too low to hold the headers, a row and the footer, so it
        // stays upright with a notice.
        QTest::newRow("headers, a row and the footer do not fit turned")
            << QSizeF(55, 200) << true << 1 << QSizeF(55, 200) << true;
        QTest::newRow("a wide form is landscape already") << QSizeF(241, 93) << false << 1 << QSizeF(241, 93) << false;
        // In portrait a wide page is turned upright without a notice.
        QTest::newRow("portrait turns a wide page up") << QSizeF(200, 100) << true << 0 << QSizeF(100, 200) << false;
        QTest::newRow("portrait keeps an upright form") << QSizeF(100, 200) << true << 0 << QSizeF(100, 200) << false;
    }

    // The orientation setting never clips a form: it turns an upright page
    // when the form's width and one row with its headers and footer still
    // fit, and says so when they cannot.
    void orientation()
    {
        QFETCH(QSizeF, paper);
        QFETCH(bool, fixed);
        QFETCH(int, orientation);
        QFETCH(QSizeF, expected);
        QFETCH(bool, noted);
        QByteArray data = fixture(fixed, 15);
        // The search string must match fixture's attributes exactly, or the paper size stays 100
        // by 200.
        data.replace(R"(PaperWidth="100" PaperHeight="200")", QStringLiteral(R"(PaperWidth="%1" PaperHeight="%2")")
                                                                   .arg(paper.width())
                                                                   .arg(paper.height())
                                                                   .toUtf8());
        Fr3::LoadResult t = Fr3::read(data);
        QVERIFY(t.ok());
        LayoutInput in;
        in.orientation = orientation ? Orientation::Landscape : Orientation::Portrait;
        const PreparedReport doc = ReportLayout::prepare(*t.document, in);
        QVERIFY(!doc.pages.isEmpty());
        QCOMPARE(doc.pages[0].paperSize, expected);
        QCOMPARE(!doc.notices.isEmpty(), noted);
        // The printer is told landscape exactly when it was chosen and the page is wide.
        QCOMPARE(doc.pages[0].landscape, orientation == 1 && expected.width() > expected.height());
        if (fixed && !noted) // every row printed, none lost to the shorter page
            for (const PreparedPage &p : doc.pages)
                for (const PreparedItem &it : p.items)
                    QVERIFY(it.rect.bottom() <= p.paperSize.height() + 0.01);
    }

    // Page subtotal, running total, line count, page N of M per copy and a
    // formatted date in the page footer of a 40-line flowing note (17 rows
    // on a page): amounts of 1.10 each add up exactly to the cent.
    void sumsAndVariables()
    {
        QByteArray data = fixture(false, 15);
        // The page footer is replaced by six "|"-separated expressions, so every footer item is
        // found by its "|".
        data.replace("Text=\"[Page#]/[TotalPages#]\"",
                     "Text=\"[PageSum(&lt;frxDsDetail.&quot;Amount&quot;&gt;)]|[Sum(&lt;frxDsDetail.&quot;Amount&quot;&gt;)]|"
                     "[Count(frxDsDetail)]|[Page#]/[TotalPages#]|[FormatDateTime('yyyy年mm月dd日', Date)]|"
                     "[FormatFloat('%2.2n', Sum(&lt;frxDsDetail.&quot;Amount&quot;&gt;))]\"");
        Fr3::LoadResult t = Fr3::read(data);
        QVERIFY2(t.ok(), qPrintable(t.error));
        QList<QVariantList> rows;
        for (int i = 1; i <= 40; ++i)
            rows << QVariantList{i, i == 40 ? QStringLiteral("1000.10") : QStringLiteral("1.10")};
        LayoutInput in;
        in.dataSets = {DataSet(QStringLiteral("frxDsDetail"), {QStringLiteral("index"), QStringLiteral("Amount")}, rows)};
        in.copyCaptions = {QStringLiteral("a"), QStringLiteral("b")};
        // The date in the footer comes from today, not from the clock.
        in.today = QDate(2026, 3, 31);
        const PreparedReport doc = ReportLayout::prepare(*t.document, in);
        QStringList footers;
        for (const PreparedPage &p : doc.pages)
            for (const PreparedItem &it : p.items)
                if (it.text.contains(QLatin1Char('|')))
                    footers << it.text;
        const QStringList want = {
            QStringLiteral("18.70|18.70|40|1/3|2026年03月31日|18.70"),
            QStringLiteral("18.70|37.40|40|2/3|2026年03月31日|37.40"),
            QStringLiteral("1005.60|1043.00|40|3/3|2026年03月31日|1,043.00")};
        // With two copies the same three footers repeat, since page numbers and running totals
        // restart in each copy.
        QCOMPARE(footers, want + want);
    }

    void namedPicturesAreFilled()
    {
        // PicLogo and picQRCode are matched by their Name against the keys of
        // LayoutInput::pictures.
        const QByteArray data = R"(<TfrxReport><TfrxReportPage PaperWidth="100" PaperHeight="100">
            <TfrxReportTitle Height="50"><TfrxPictureView Name="PicLogo" Width="40" Height="20"/>
            <TfrxPictureView Name="picQRCode" Left="50" Width="20" Height="20"/></TfrxReportTitle>
            </TfrxReportPage></TfrxReport>)";
        Fr3::LoadResult t = Fr3::read(data);
        QVERIFY(t.ok());
        LayoutInput in;
        QImage logo(10, 5, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        in.pictures.insert(QStringLiteral("PicLogo"), logo);
        const PreparedReport doc = ReportLayout::prepare(*t.document, in);
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.pages[0].items.size(), 1); // no QR picture given: its place stays blank
        QCOMPARE(doc.pages[0].items[0].kind, PreparedItem::Kind::Image);
    }
};

KAIDAN_TEST(TestReportLayout)
#include "tst_ReportLayout.moc"

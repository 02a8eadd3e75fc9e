/*
 * Checks the report model at the unit level. Fr3::read turns template bytes into a Document and
 * Fr3::write turns it back into bytes. Factory makes nodes for known element names,
 * ReportLayout::prepare lays a document out with data sets, and Expression formats values and
 * expands bracketed fields. Shipped templates are read from the source tree by name. An inline
 * template carries elements and attributes the model has no fields for, to show they survive a
 * save. Each data function feeds rows to the test of the same name.
 */
#include "report/DataSet.h"
#include "report/Expression.h"
#include "report/Fr3Io.h"
#include "report/ReportFactory.h"
#include "report/ReportLayout.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace Report;

namespace
{

// Returns the bytes of a shipped template given its name without the .fr3 suffix, or an empty
// array when the file cannot be opened; callers reject that with an isEmpty check.
QByteArray shipped(const QString &name)
{
    QFile f(sourceDir() + QStringLiteral("/resources/Data/Template/") + name + QStringLiteral(".fr3"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A template as another tool might have written it: a data page, script
// text, event names and attributes and elements this program does not know.
const QByteArray foreignTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.32" ScriptLanguage="PascalScript" ScriptText.Text="begin ShowMessage('x'); end." Vendor.Flag="7">
  <TfrxDataPage Name="Data" Height="1000" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="241" PaperHeight="93" PaperSize="256" Orientation="poPortrait" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5" Columns.Count="1">
    <TfrxMasterData Name="MasterData1" Top="100" Height="20" Width="800" DataSetName="frxDsDetail" OnBeforePrint="MasterDataOnBeforePrint" RowCount="0">
      <TfrxMemoView Name="Memo1" Left="1.5" Top="0" Width="100.25" Height="20" Text="A&#13;&#10;B [frxDsDetail.&#34;Product&#34;]" HAlign="haRight" Frame.Typ="15" Highlight.Font.Color="255" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2n">
        <TfrxHighlight Condition="Value &gt; 0">kept text</TfrxHighlight>
      </TfrxMemoView>
      <TfrxBarCodeView Name="Bar1" Left="200" Top="0" Width="80" Height="20" BarType="bcCode128"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

} // namespace

class TestReportModel : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("foreign") << foreignTemplate;
        // Every .fr3 in the template folder becomes a row named after its file; chopped(4) strips
        // the four-character suffix because shipped() adds it back.
        for (const QString &n :
             QDir(sourceDir() + QStringLiteral("/resources/Data/Template")).entryList({QStringLiteral("*.fr3")}))
            QTest::newRow(qPrintable(n)) << shipped(n.chopped(4));
    }

    // Load, save, load again gives the same model and the same file.
    void roundTrip()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!data.isEmpty());
        Fr3::LoadResult first = Fr3::read(data);
        QVERIFY2(first.ok(), qPrintable(first.error));
        const QByteArray saved = Fr3::write(*first.document);
        Fr3::LoadResult second = Fr3::read(saved);
        QVERIFY2(second.ok(), qPrintable(second.error));
        // The first write may normalise the input, so the original bytes are not compared.
        // Instead, writing a reloaded document must give exactly the first saved bytes, so save is
        // stable after one pass.
        QCOMPARE(Fr3::write(*second.document), saved);
        // Beyond the bytes, page counts and band counts per page must match, and paper width must
        // survive.
        const auto p1 = first.document->pages(), p2 = second.document->pages();
        QCOMPARE(p1.size(), p2.size());
        for (int i = 0; i < p1.size(); ++i) {
            QCOMPARE(p2[i]->paperWidth, p1[i]->paperWidth);
            QCOMPARE(p2[i]->bands().size(), p1[i]->bands().size());
        }
    }

    void foreignPartsAreKept()
    {
        Fr3::LoadResult r = Fr3::read(foreignTemplate);
        QVERIFY2(r.ok(), qPrintable(r.error));
        const Document &doc = *r.document;
        // Memo1 checks known attributes. The CR LF entity pair and the quote entities in Text
        // arrive as real characters, haRight maps to HAlign::Right, Frame.Typ 15 is expected to
        // read as FrameAll, and fractional positions keep their decimals.
        auto *memo = dynamic_cast<const MemoView *>(doc.findByName(QStringLiteral("Memo1")));
        QVERIFY(memo);
        QCOMPARE(memo->text, QStringLiteral("A\r\nB [frxDsDetail.\"Product\"]"));
        QCOMPARE(memo->hAlign, HAlign::Right);
        QCOMPARE(memo->frameSides, int(FrameAll));
        QCOMPARE(memo->geometry, QRectF(1.5, 0, 100.25, 20));
        QCOMPARE(memo->formatKind, FormatKind::Numeric);
        auto *master = doc.pages().first()->band(BandKind::MasterData);
        QVERIFY(master);
        // RowCount 0 leaves fixedRows off.
        QVERIFY(!master->fixedRows);
        QCOMPARE(master->pageMaxRow, 15); // the default when a template declares none

        const QString saved = QString::fromUtf8(Fr3::write(doc));
        // Each string must appear in the saved file: an unknown attribute, the data page, script
        // text, event handler names, a child element with text, and the barcode element. Factory
        // cannot create the barcode element (see factoryKnowsTheFormatNames), so keeping it does
        // not depend on Factory. Known values must also be written back in their original
        // spelling.
        for (const QString &kept :
             {QStringLiteral("Vendor.Flag=\"7\""), QStringLiteral("<TfrxDataPage"),
              QStringLiteral("Columns.Count=\"1\""), QStringLiteral("OnBeforePrint=\"MasterDataOnBeforePrint\""),
              QStringLiteral("Highlight.Font.Color=\"255\""), QStringLiteral(">kept text</TfrxHighlight>"),
              QStringLiteral("<TfrxBarCodeView"), QStringLiteral("ScriptText.Text="),
              QStringLiteral("HAlign=\"haRight\""), QStringLiteral("DisplayFormat.Kind=\"fkNumeric\"")})
            QVERIFY2(saved.contains(kept), qPrintable(kept));
    }

    void factoryKnowsTheFormatNames()
    {
        for (const QString &e :
             {QStringLiteral("TfrxReport"), QStringLiteral("TfrxReportPage"), QStringLiteral("TfrxMasterData"),
              QStringLiteral("TfrxChild"), QStringLiteral("TfrxFooter"), QStringLiteral("TfrxPageFooter"),
              QStringLiteral("TfrxMemoView"), QStringLiteral("TfrxPictureView"), QStringLiteral("TfrxLineView"),
              QStringLiteral("TfrxShapeView")}) {
            // Factory::create must return a node whose elementName() equals the name it was made
            // from, so a written element keeps the name it was read under.
            auto n = Factory::create(e);
            QVERIFY2(n && n->elementName() == e, qPrintable(e));
        }
        // An element the model has no type for yields null.
        QVERIFY(!Factory::create(QStringLiteral("TfrxBarCodeView")));
    }

    void rejectsDtdAndEntities_data()
    {
        QTest::addColumn<QByteArray>("data");
        // Both rows declare entities in an inline DOCTYPE; the reader must refuse the document
        // with a message rather than resolve or expand them.
        QTest::newRow("external entity") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
            "<TfrxReport><TfrxReportPage><TfrxReportTitle><TfrxMemoView "
            "Text=\"&e;\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>");
        // Each &a; is ten characters and &b; is eight of them, so the page name would be 80
        // characters if expanded.
        QTest::newRow("entity expansion") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
            "<TfrxReport><TfrxReportPage Name=\"&b;\"/></TfrxReport>");
    }

    void rejectsDtdAndEntities()
    {
        QFETCH(QByteArray, data);
        Fr3::LoadResult r = Fr3::read(data);
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
    }

    // Truncated and mangled files load or fail with a message; whatever
    // loads can be laid out. Nothing may crash or hang.
    void mangledFilesNeverCrash()
    {
        // The fixed-rows three-part template is the base for every mutation, and its attribute
        // text is what the replace calls below look for.
        const QByteArray base = shipped(QStringLiteral("三等分（固定行数）"));
        QVERIFY(!base.isEmpty());
        QList<QByteArray> cases;
        // Takes prefixes at about 60 evenly spaced cut points, starting with the empty file. A
        // 6000-byte base gives a step of 100, with cuts at 0, 100, ..., 5900. qMax keeps the step
        // at 1 for a base under 60 bytes, and the full file is never among the cuts.
        for (int cut = 0; cut < base.size(); cut += qMax(1, int(base.size() / 60)))
            cases << base.left(cut);
        // The fixed seed makes the 300 mutated copies the same on every run, so a failure can be
        // reproduced.
        QRandomGenerator rng(20260331);
        const QByteArray junk("<>\"'&=/\0\xff\xfe-9.eE[]");
        for (int i = 0; i < 300; ++i) {
            QByteArray m = base;
            // Each copy gets one to eight bytes overwritten at random positions with characters
            // drawn from junk.
            for (int k = 0, n = 1 + int(rng.bounded(8)); k < n; ++k)
                m[int(rng.bounded(m.size()))] = junk[int(rng.bounded(junk.size()))];
            cases << m;
        }
        // numbers out of any sane range
        cases << QByteArray(base).replace("PaperWidth=\"241\"", "PaperWidth=\"1e308\"")
              << QByteArray(base).replace("Height=\"20.79\"", "Height=\"-5\"")
              << QByteArray(base).replace("PageMaxRow=\"6\"", "PageMaxRow=\"-3\"")
              << QByteArray(base).replace("PaperHeight=\"93\"", "PaperHeight=\"0\"");
        // Twenty rows for frxDsDetail and two copy captions form the layout input shared by every
        // case that loads.
        QList<QVariantList> rows;
        for (int i = 1; i <= 20; ++i)
            rows << QVariantList{i, QStringLiteral("货%1").arg(i), 1.5};
        LayoutInput in;
        in.dataSets = {DataSet(QStringLiteral("frxDsDetail"),
                               {QStringLiteral("index"), QStringLiteral("Product"), QStringLiteral("Price")}, rows)};
        in.copyCaptions = {QStringLiteral("一"), QStringLiteral("二")};
        int loaded = 0;
        for (const QByteArray &c : cases) {
            Fr3::LoadResult r = Fr3::read(c);
            // A failed load must still carry a message, and it is not laid out.
            if (!r.ok()) {
                QVERIFY(!r.error.isEmpty());
                continue;
            }
            ++loaded;
            const PreparedReport doc = ReportLayout::prepare(*r.document, in);
            // A cap of 1000 pages catches layout that runs away on zero or negative sizes.
            QVERIFY(doc.pages.size() < 1000);
        }
        // Some cases must load, or the layout half of the test would never run.
        QVERIFY(loaded > 0);
    }

    void expressionValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // FormatKind goes through the data table as an int and is cast back in expressionValues.
        const int txt = int(FormatKind::Text), num = int(FormatKind::Numeric), dat = int(FormatKind::DateTime);
        QTest::newRow("grouped") << QVariant(1234.5) << num << "%2.2n"
                                 << "1,234.50";
        QTest::newRow("millions") << QVariant(qlonglong(1234567)) << num << "%2.2n"
                                  << "1,234,567.00";
        // The value is a string, so rounding acts on its decimal digits: 2.675 goes half up to
        // 2.68, although the nearest double to 2.675 lies just below it.
        QTest::newRow("half up on digits") << QVariant(QStringLiteral("2.675")) << num << "%2.2n"
                                           << "2.68";
        // Rounding 999.995 up carries into a fourth integer digit, which then gets a group
        // separator.
        QTest::newRow("carry") << QVariant(999.995) << num << "%2.2n"
                               << "1,000.00";
        // Half away from zero on the negative side gives -0.01, while the next row shows that a
        // value rounding to zero loses its sign.
        QTest::newRow("negative half") << QVariant(QStringLiteral("-0.005")) << num << "%2.2n"
                                       << "-0.01";
        QTest::newRow("negative zero") << QVariant(QStringLiteral("-0.001")) << num << "%2.2n"
                                       << "0.00";
        // %f keeps the digits but adds no group separators, unlike %n.
        QTest::newRow("fixed no groups") << QVariant(1234567.891) << num << "%2.2f"
                                         << "1234567.89";
        // %d rounds to an integer, here 2.5 up to 3.
        QTest::newRow("integer") << QVariant(2.5) << num << "%d"
                                 << "3";
        // Text around the specifier is copied as is.
        QTest::newRow("prefix kept") << QVariant(3) << num << "共%2.2n元"
                                     << "共3.00元";
        // A value that does not parse as a number is shown unchanged, as is a non-date below; null
        // gives empty text.
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << num << "%2.2n"
                                      << "abc";
        // With Text kind and no format, numbers print in their plain shortest form.
        QTest::newRow("plain int") << QVariant(qlonglong(2)) << txt << ""
                                   << "2";
        QTest::newRow("plain real") << QVariant(2.5) << txt << ""
                                    << "2.5";
        QTest::newRow("null") << QVariant() << num << "%2.2n"
                              << "";
        // These patterns read mm as month and nn as minutes, but mm right after hh reads as
        // minutes, as the 05 in the date time row shows. Single letters drop leading zeros, and
        // text in single quotes is copied literally.
        QTest::newRow("date") << QVariant(QStringLiteral("2026-03-31 09:15:00")) << dat << "yyyy年mm月dd日"
                              << "2026年03月31日";
        QTest::newRow("date time") << QVariant(QStringLiteral("2026-03-01 19:05:07")) << dat << "yyyy-mm-dd hh:mm:ss"
                                   << "2026-03-01 19:05:07";
        QTest::newRow("short forms") << QVariant(QStringLiteral("2026-03-01 09:05:00")) << dat << "yy/m/d h:nn"
                                     << "26/3/1 9:05";
        QTest::newRow("quoted") << QVariant(QStringLiteral("2026-03-01")) << dat << "yyyy'年度'"
                                << "2026年度";
        QTest::newRow("not a date") << QVariant(QStringLiteral("明天")) << dat << "yyyy年mm月dd日"
                                    << "明天";
    }

    void expressionValues()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(Expression::formatValue(value, FormatKind(kind), format), expected);
    }

    void expressionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A field is written dataset."Field" inside brackets, optionally wrapped in angle
        // brackets, and text outside brackets is copied.
        QTest::newRow("fields and literals") << "客户：[frxDsMain.\"CustomerName\"] / [frxDsMain.\"CustomerPhone\"]"
                                             << "客户：华丰 / 138";
        QTest::newRow("angle form") << "[<frxDsMain.\"CustomerName\">]"
                                    << "华丰";
        QTest::newRow("field names ignore case") << "[frxDsMain.\"customername\"]"
                                                 << "华丰";
        // A known dataset with an unknown field expands to nothing. An unknown dataset, or any
        // bracket that is not a field reference, including an unclosed one, stays as written.
        QTest::newRow("unknown field is empty") << "[frxDsMain.\"Nope\"]x"
                                                << "x";
        QTest::newRow("unknown dataset stays") << "[frxDsOther.\"A\"]"
                                               << "[frxDsOther.\"A\"]";
        QTest::newRow("other brackets stay") << "[FormatFloat(1)] and ["
                                             << "[FormatFloat(1)] and [";
        // Combines the row chosen in the context with the Line# and Page# counters; expressionText
        // sets those numbers.
        QTest::newRow("current row") << "[frxDsDetail.\"Product\"]#[Line#] p[Page#]"
                                     << "螺丝#2 p3";
    }

    void expressionText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const DataSet main(QStringLiteral("frxDsMain"),
                           {QStringLiteral("CustomerName"), QStringLiteral("CustomerPhone")},
                           {{QStringLiteral("华丰"), QStringLiteral("138")}});
        const DataSet detail(QStringLiteral("frxDsDetail"), {QStringLiteral("Product")},
                             {{QStringLiteral("钉子")}, {QStringLiteral("螺丝")}});
        ExprContext ctx;
        // The context holds pointers to these local data sets, so they must outlive expand.
        ctx.dataSets = {{main.name(), &main}, {detail.name(), &detail}};
        // currentRow is zero-based, so 1 selects the second detail row, 螺丝. frxDsMain has no
        // entry, and its single row is the one the main fields expect.
        ctx.currentRow.insert(detail.name(), 1);
        // Line# and Page# read these values, giving #2 and p3.
        ctx.line = 2;
        ctx.page = 3;
        QCOMPARE(Expression::expand(text, ctx, FormatKind::Text, QString()), expected);
    }
};

KAIDAN_TEST(TestReportModel)
#include "tst_ReportModel.moc"

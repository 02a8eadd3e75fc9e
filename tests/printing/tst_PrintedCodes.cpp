// QR codes and barcodes on a printed form: kept in the template file, laid
// out from a field or an expression, drawn as vectors in the PDF and
// readable by a scanner; content a code cannot carry leaves a notice box
// and a line in the preview's notices, never a crash.
#include "report/Fr3Io.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"
#include "TestRunner.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Report;

namespace
{

// One report title of 100 mm with a code object per entry, side by side
// (each `width` mm wide, 5 mm apart), on a 220 x 120 mm page.
QByteArray formWith(const QList<QStringList> &codes, double widthMm = 40, double heightMm = 40)
{
    const auto px = [](double mm) { return QString::number(mmToPx(mm)); };
    QString objects;
    double left = 0;
    for (const QStringList &c : codes) {
        objects += QStringLiteral(R"(<TkdCodeView Name="%1" Left="%2" Top="0" Width="%3" Height="%4" Kind="%5" Expression="%6"/>)")
                       .arg(c[0], px(left), px(widthMm), px(heightMm), c[1], c[2].toHtmlEscaped());
        left += widthMm + 5;
    }
    return QStringLiteral(R"(<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="220" PaperHeight="120"
        LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
      <TfrxReportTitle Name="Title" Height="%1">%2</TfrxReportTitle>
    </TfrxReportPage></TfrxReport>)")
        .arg(px(100), objects)
        .toUtf8();
}

LayoutInput noteInput(const QString &noteNo)
{
    LayoutInput in;
    in.dataSets << DataSet(QStringLiteral("frxDsMain"), {QStringLiteral("DeliveryNO"), QStringLiteral("CustomerName")},
                           {{noteNo, QStringLiteral("华丰建材商行")}});
    in.dataSets << DataSet(QStringLiteral("frxDsDetail"), {QStringLiteral("Product")}, {});
    return in;
}

PreparedReport prepare(const QByteArray &xml, const LayoutInput &in)
{
    const Fr3::LoadResult r = Fr3::read(xml);
    if (!r.ok())
        return PreparedReport{};
    return ReportLayout::prepare(*r.document, in);
}

QList<const PreparedItem *> codeItems(const PreparedReport &doc)
{
    QList<const PreparedItem *> out;
    for (const PreparedPage &p : doc.pages)
        for (const PreparedItem &it : p.items)
            if (it.kind == PreparedItem::Kind::Code)
                out << &it;
    return out;
}

// The codes zbarimg reads from a PNG, one text per code, sorted; `ran` is
// false when the tool is missing or did not finish.
QStringList decode(const QString &png, bool *ran)
{
    *ran = false;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    if (!p.waitForFinished(30000))
        return {};
    *ran = true; // exit status 4 means "nothing found": a result, not a failure of the tool
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    out.sort();
    return out;
}

} // namespace

class TestPrintedCodes : public QObject
{
    Q_OBJECT
private slots:
    // Every field of a code object and the lock survive a save and a reload;
    // an unknown kind keeps the default rather than failing the file.
    void keptInTemplate_data()
    {
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<int>("kind");
        QTest::newRow("QR") << "ckQR" << int(CodeKind::QR);
        QTest::newRow("Code 128") << "ckCode128" << int(CodeKind::Code128);
        QTest::newRow("EAN-13") << "ckEAN13" << int(CodeKind::Ean13);
        QTest::newRow("unknown kind") << "ckPDF417" << int(CodeKind::QR);
    }

    void keptInTemplate()
    {
        QFETCH(QString, kindName);
        QFETCH(int, kind);
        const QByteArray xml = QStringLiteral(R"(<TfrxReport><TfrxReportPage Name="P"><TfrxReportTitle Name="T" Height="100">
            <TkdCodeView Name="Code1" Left="10" Top="4" Width="80" Height="60" Kind="%1" ShowText="False" Locked="True"
              Expression="单号 [frxDsMain.&quot;DeliveryNO&quot;]" Future="x"/>
            <TfrxMemoView Name="Memo1" Width="20" Height="10" Text="a" Locked="True"/>
            </TfrxReportTitle></TfrxReportPage></TfrxReport>)")
                                 .arg(kindName)
                                 .toUtf8();
        Fr3::LoadResult first = Fr3::read(xml);
        QVERIFY2(first.ok(), qPrintable(first.error));
        Fr3::LoadResult again = Fr3::read(Fr3::write(*first.document));
        QVERIFY2(again.ok(), qPrintable(again.error));
        const auto *code = again.document->findByName(QStringLiteral("Code1"))->as<CodeView>();
        QVERIFY(code);
        QCOMPARE(int(code->kind), kind);
        QCOMPARE(code->expression, QStringLiteral("单号 [frxDsMain.\"DeliveryNO\"]"));
        QCOMPARE(code->showText, false);
        QCOMPARE(code->locked, true);
        QCOMPARE(code->geometry, QRectF(10, 4, 80, 60));
        QVERIFY(code->extraAttributes.contains({QStringLiteral("Future"), QStringLiteral("x")}));
        QCOMPARE(again.document->findByName(QStringLiteral("Memo1"))->as<View>()->locked, true);
        // Unlocked objects carry no lock attribute at all.
        MemoView plain;
        AttributeList attrs;
        plain.writeFields(attrs);
        for (const auto &a : attrs)
            QVERIFY(a.first != QLatin1String("Locked"));
    }

    // The note number as a QR code, as a Code 128 barcode and inside a text,
    // plus a fixed EAN-13: the PDF holds them as vector shapes (no picture),
    // and a scanner reads each from a 300-dpi rendering of the page.
    void scannedFromPdf()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (Debian zbar-tools) or pdftoppm (poppler-utils) is not installed; codes cannot be decoded");
        const QString no = QStringLiteral("SH20260331-0042");
        const QByteArray xml = formWith({{QStringLiteral("QrNo"), QStringLiteral("ckQR"),
                                          QStringLiteral("[frxDsMain.\"DeliveryNO\"]")},
                                         {QStringLiteral("QrText"), QStringLiteral("ckQR"),
                                          QStringLiteral("送货单 [frxDsMain.\"DeliveryNO\"] [frxDsMain.\"CustomerName\"]")},
                                         {QStringLiteral("Bar"), QStringLiteral("ckCode128"),
                                          QStringLiteral("[frxDsMain.\"DeliveryNO\"]")},
                                         {QStringLiteral("Ean"), QStringLiteral("ckEAN13"), QStringLiteral("690123456789")}});
        const PreparedReport doc = prepare(xml, noteInput(no));
        QCOMPARE(doc.pages.size(), 1);
        QVERIFY2(doc.notices.isEmpty(), qPrintable(doc.notices.join(QLatin1Char('\n'))));
        QCOMPARE(codeItems(doc).size(), 4);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("codes.pdf"));
        QString error;
        QVERIFY2(Renderer::writePdf(doc, pdf, &error), qPrintable(error));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(!bytes.contains("/Subtype /Image"), "codes must be vector shapes, not pictures");

        QProcess raster;
        raster.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
        QVERIFY(raster.waitForFinished(60000));
        QCOMPARE(raster.exitCode(), 0);
        bool ran = false;
        const QStringList found = decode(dir.filePath(QStringLiteral("page.png")), &ran);
        QVERIFY(ran);
        QStringList expected{no, no, QStringLiteral("6901234567892"),
                             QStringLiteral("送货单 %1 华丰建材商行").arg(no)};
        expected.sort();
        QCOMPARE(found, expected);
    }

    // Content a code cannot carry prints a notice box in its place, and the
    // preview names the object and the reason; the page still renders.
    void badContentNoticed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("EAN-13 of letters") << "ckEAN13" << "ABCDEFGHIJKL" << "12 或 13 位数字";
        QTest::newRow("EAN-13 too short") << "ckEAN13" << "12345" << "12 或 13 位数字";
        QTest::newRow("EAN-13 wrong check digit") << "ckEAN13" << "6901234567890" << "校验码";
        QTest::newRow("Code 128 of Chinese") << "ckCode128" << "送货单" << "Code 128";
        QTest::newRow("Code 128 too long") << "ckCode128" << QString(300, QLatin1Char('7')) << "过长";
        QTest::newRow("QR too long") << "ckQR" << QString(3500, QLatin1Char('x')) << "过长";
        QTest::newRow("field far too long") << "ckQR" << QString(20000, QLatin1Char('9')) << "过长";
    }

    void badContentNoticed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, content);
        QFETCH(QString, reason);
        LayoutInput in = noteInput(content);
        const PreparedReport doc =
            prepare(formWith({{QStringLiteral("Code9"), kind, QStringLiteral("[frxDsMain.\"DeliveryNO\"]")}}), in);
        QCOMPARE(doc.pages.size(), 1);
        const QList<const PreparedItem *> codes = codeItems(doc);
        QCOMPARE(codes.size(), 1);
        QVERIFY(codes[0]->code);
        QVERIFY2(codes[0]->code->error.contains(reason), qPrintable(codes[0]->code->error));
        QCOMPARE(doc.notices.size(), 1);
        QVERIFY2(doc.notices[0].contains(QStringLiteral("Code9")) && doc.notices[0].contains(reason),
                 qPrintable(doc.notices[0]));

        // The box is drawn in red where the code would have been.
        const QImage img = Renderer::renderImage(doc.pages[0], 100);
        const QRectF r = codes[0]->rect;
        const double k = 100 / 25.4;
        int red = 0;
        for (int y = int(r.top() * k) + 2; y < int(r.bottom() * k) - 2; y += 2)
            for (int x = int(r.left() * k) + 2; x < int(r.right() * k) - 2; x += 2) {
                const QColor c = img.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        QVERIFY2(red > 5, "the notice box is not drawn");
    }

    // A code of nothing (an empty field) is left out without a notice.
    void emptyContentLeftOut()
    {
        const PreparedReport doc = prepare(
            formWith({{QStringLiteral("Code1"), QStringLiteral("ckCode128"), QStringLiteral("[frxDsMain.\"DeliveryNO\"]")}}),
            noteInput(QStringLiteral("  ")));
        QCOMPARE(doc.pages.size(), 1);
        QVERIFY(codeItems(doc).isEmpty());
        QVERIFY(doc.notices.isEmpty());
    }

    // A barcode fills its box whatever the box's proportions (but for its
    // quiet zones), and a QR code stays square inside a wide box.
    void shapeFollowsBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("barcode, flat box") << "ckCode128" << 80.0 << 12.0;
        QTest::newRow("barcode, tall box") << "ckCode128" << 60.0 << 50.0;
        QTest::newRow("EAN-13, flat box") << "ckEAN13" << 50.0 << 15.0;
        QTest::newRow("QR, wide box") << "ckQR" << 60.0 << 25.0;
    }

    void shapeFollowsBox()
    {
        QFETCH(QString, kind);
        QFETCH(double, width);
        QFETCH(double, height);
        const QString content = kind == QLatin1String("ckEAN13") ? QStringLiteral("6901234567892") : QStringLiteral("SH1");
        const PreparedReport doc =
            prepare(formWith({{QStringLiteral("C"), kind, content}}, width, height), noteInput(QStringLiteral("x")));
        QCOMPARE(codeItems(doc).size(), 1);
        const PreparedItem &it = *codeItems(doc)[0];
        QVERIFY(it.code && it.code->error.isEmpty());
        const double dpi = 200, k = dpi / 25.4;
        const QImage img = Renderer::renderImage(doc.pages[0], dpi);
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    ink |= QRect(x, y, 1, 1);
        const QRectF box(it.rect.left() * k, it.rect.top() * k, it.rect.width() * k, it.rect.height() * k);
        QVERIFY2(box.adjusted(-2, -2, 2, 2).contains(ink), "the code runs outside its box");
        const QString size = QStringLiteral("%1x%2 in %3x%4").arg(ink.width()).arg(ink.height()).arg(box.width()).arg(box.height());
        if (kind == QLatin1String("ckQR")) {
            QVERIFY2(ink.height() > box.height() * 0.65, qPrintable(size));
            QVERIFY2(qAbs(ink.width() - ink.height()) <= 3, qPrintable(size));
        } else {
            QVERIFY2(ink.width() > box.width() * 0.6, qPrintable(size));
            QVERIFY2(ink.height() > box.height() * 0.8, qPrintable(size));
        }
    }
};

KAIDAN_TEST(TestPrintedCodes)

#include "tst_PrintedCodes.moc"

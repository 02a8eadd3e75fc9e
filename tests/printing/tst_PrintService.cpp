/*
 * Drives PrintService end to end against a fixture note: preparing the laid-out document,
 * exporting PDFs and pictures, working the preview window, and sending a job through a real CUPS
 * queue. Each test builds a TestEnv, inserts a note with PrintFixture::insertNote, and adjusts the
 * [Main] ini keys or the print-setting row. It then checks the prepared pages and items, the files
 * written, or the messages in env.sink. The pdffonts, pdfinfo and pdftoppm tools read the written
 * PDFs back. The CUPS print runs in a child process started through TestRunner, so the server
 * chosen through the environment reaches only that child.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "PrintFixture.h"
#include "NotePicture.h"
#include "PrintService.h"
#include "designer/SampleNote.h"
#include "report/ReportRenderer.h"
#include "report/ufrmPreview.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QPointer>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using MessageSink::Kind;

namespace
{

const QStringList shippedTemplates = {QStringLiteral("三等分（固定行数）"), QStringLiteral("三等分（自适应行数）"),
                                      QStringLiteral("二等分（固定行数）"), QStringLiteral("二等分（自适应行数）"),
                                      QStringLiteral("A4纸张（固定行数）"), QStringLiteral("A4纸张（自适应行数）"),
                                      QStringLiteral("三等分无明细"), QStringLiteral("标准送货单（固定行数）")};

// Where rendered PDFs go: KAIDAN_RENDER_DIR keeps them for a look, else the test folder.
QString outDir(const TestEnv &env)
{
    // A non-empty KAIDAN_RENDER_DIR wins and is created if needed, so the rendered files are kept
    // where they can be looked at.
    const QString keep = qEnvironmentVariable("KAIDAN_RENDER_DIR");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        return keep;
    }
    return env.dir();
}

void setIni(const QString &key, const QString &value)
{
    // A QVERIFY inside a void helper returns only from the helper, but the failure is still
    // recorded against the calling test.
    QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), key, value));
}

// A shop's logo and a square code picture, as a user would pick them.
QImage makeLogo()
{
    // ARGB with a transparent fill, so the corners outside the rounded rectangle stay see-through.
    QImage img(300, 110, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0x9f));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 292, 102), 18, 18);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 40, QFont::Bold));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("砚溪五金"));
    return img;
}

QImage makeCode()
{
    QImage img(25, 25, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The fixed seed 7 gives the same pattern on every run, so renders from different runs
    // compare.
    QRandomGenerator rng(7);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            if (rng.bounded(2))
                img.setPixel(x, y, qRgb(0, 0, 0));
    // Draws 7x7 squares at top-left, top-right and bottom-left: a one-pixel black ring, a white
    // gap, and a black 3x3 core from 2 to 4. The top-right square starts at x 18, so it ends on
    // column 24, the last one.
    for (QPoint c : {QPoint(0, 0), QPoint(18, 0), QPoint(0, 18)}) { // finder squares
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6, core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                img.setPixel(c.x() + x, c.y() + y, ring || core ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
    }
    // Scaled tenfold to 250x250 with the default fast transformation, so each of the 25 modules
    // becomes a sharp 10x10 block.
    return img.scaled(250, 250);
}

// Texts of the prepared items, top to bottom, that start with prefix.
QStringList textsStartingWith(const Report::PreparedPage &page, const QString &prefix)
{
    // Collects (top, text) pairs so the sort orders by vertical position first and by text for
    // items at the same height.
    QList<QPair<double, QString>> found;
    for (const auto &it : page.items)
        if (it.kind == Report::PreparedItem::Kind::Text && it.text.startsWith(prefix))
            found.append({it.rect.top(), it.text});
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto &f : found)
        out << f.second;
    return out;
}

int imageCount(const Report::PreparedReport &doc)
{
    // Counts image items across every page of the document.
    int n = 0;
    for (const auto &p : doc.pages)
        for (const auto &it : p.items)
            n += it.kind == Report::PreparedItem::Kind::Image ? 1 : 0;
    return n;
}

const QString NoteNO = QStringLiteral("SH20260331007");
// The form most tests use; the checks below show it is laid out wide, 241 x 93.
const QString Third = QStringLiteral("三等分（固定行数）");

} // namespace

// Runs in a child process so the CUPS server chosen by the parent is the
// only one this process's print support ever talks to.
static int cupsPrintChild()
{
    // argv[1] is the queue name the parent passes to startChild.
    const QStringList args = QCoreApplication::arguments();
    const QString queue = args.value(1);
    TestEnv env;
    // The child shares no memory with the parent, so it builds its own TestEnv and note; exit code
    // 1 covers setup failures and print failures alike.
    if (!env.ok() || !PrintFixture::insertNote(NoteNO, 4))
        return 1;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    // Exit code 3 means Qt's print support does not know the queue, either because the printer is
    // invalid or because another printer was picked; the parent turns this into a skip.
    if (!printer.isValid() || printer.printerName() != queue)
        return 3;
    // Success needs both a true return and an empty sink, so a print that still warns counts as a
    // failure.
    return PrintService::print(NoteNO, Third, nullptr, &printer) && env.sink.messages.isEmpty() ? 0 : 1;
}
// Registered as cupsPrint, the name printsThroughCupsQueue passes to TestRunner::startChild.
KAIDAN_TEST_CHILD(cupsPrint, cupsPrintChild)

class TestPrintService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void shippedTemplatesRender_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        // 8 templates times the line counts 3 and 16 give 16 rows, each named like name-3.
        for (const QString &n : shippedTemplates)
            for (int lines : {3, 16})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(n).arg(lines))) << n << lines;
    }

    // Every shipped template prints the note's number, customer, total in
    // words and each copy caption as real text (the CJK font is embedded).
    void shippedTemplatesRender()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);
        TestEnv env;
        QVERIFY(GlobalHelper::GetTemplateNames().contains(name));
        QVERIFY2(PrintFixture::insertNote(QStringLiteral("SH20260331001"), lines), qPrintable(env.sink.lastText()));
        const QString logo = env.path(QStringLiteral("logo.png")), qr = env.path(QStringLiteral("qr.png"));
        QVERIFY(makeLogo().save(logo) && makeCode().save(qr));
        // Fills setting row 1 with a title, a remark and both pictures, so every template has
        // header text and two images to place.
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_PrintSetting SET DeliveryTitle = ?, BottomRemark = ?, "
                                                     "Logo = ?, QRCode = ? WHERE id = 1"),
                                      {QStringLiteral("砚溪五金建材商行"),
                                       QStringLiteral("地址：苏州市吴中区木渎镇金山路18号  电话：0512-66668888"), logo,
                                       qr}));
        // Turning on the second and third copies puts all three copy captions into the export, and
        // the single caption characters are checked below.
        setIni(QStringLiteral("isLian2"), QStringLiteral("1"));
        setIni(QStringLiteral("isLian3"), QStringLiteral("1"));
        // Named after the template and the line count, so each row keeps its own PDF when a render
        // folder is set.
        const QString pdf = outDir(env) + QStringLiteral("/%1-%2.pdf").arg(name).arg(lines);
        QVERIFY(PrintService::exportPdf(QStringLiteral("SH20260331001"), name, pdf));
        // Any warning, notice or done message during the export fails the row.
        QCOMPARE(env.sink.messages.size(), 0);
        const QString text = PrintFixture::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("SH20260331001")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("华丰建材商行")));
        QVERIFY(text.contains(QStringLiteral("壹仟伍佰元整")));
        QVERIFY(text.contains(QStringLiteral("砚溪五金建材商行")));
        for (const QString &c : {QStringLiteral("存"), QStringLiteral("客"), QStringLiteral("财")})
            QVERIFY2(text.contains(c), qPrintable(c));
        // Templates without detail lines print no goods text; the others must show the last line,
        // for example number 16 when lines is 16.
        if (!name.contains(QStringLiteral("无明细")))
            QVERIFY(text.contains(QStringLiteral("商品%1 不锈钢螺丝").arg(lines)));
        // pdffonts lists each font in the file; the check needs the CJK font by name and a " yes "
        // column, which is how the tool marks an embedded font.
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {pdf});
        QVERIFY(fonts.waitForFinished(30000));
        const QString f = QString::fromUtf8(fonts.readAllStandardOutput());
        QVERIFY2(f.contains(QStringLiteral("NotoSerifCJK")) && f.contains(QStringLiteral(" yes ")), qPrintable(f));
    }

    void missingNoteIsReported()
    {
        TestEnv env;
        // prepare gives an empty result for a note number that has no row, with exactly one
        // warning that names it.
        QVERIFY(!PrintService::prepare(QStringLiteral("NOPE001"), Third));
        QCOMPARE(env.sink.messages.size(), 1);
        QCOMPARE(env.sink.messages[0].kind, Kind::Warning);
        QVERIFY(env.sink.lastText().contains(QStringLiteral("NOPE001")));
    }

    void badTemplateFileIsReported_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" : no file at all
        QTest::addColumn<QString>("expect");
        QTest::newRow("missing") << QByteArray("-") << QStringLiteral("不存在");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("空");
        QTest::newRow("not xml") << QByteArray("这不是模板") << QStringLiteral("第 1 行");
        QTest::newRow("truncated") << QByteArray("<TfrxReport><TfrxReportPage>") << QStringLiteral("第");
        QTest::newRow("other root") << QByteArray("<html/>") << QStringLiteral("TfrxReport");
        QTest::newRow("no page") << QByteArray("<TfrxReport/>") << QStringLiteral("报表页");
    }

    // A bad template gives one clear message naming its file, never a blank print.
    void badTemplateFileIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expect);
        TestEnv env;
        QVERIFY(PrintFixture::insertNote(NoteNO, 2));
        const QString path = AppPaths::templateDir() + QStringLiteral("/坏模板.fr3");
        // The write result is not checked here; an empty QByteArray still leaves an empty file
        // behind, which the empty row relies on.
        if (content != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QVERIFY(!PrintService::prepare(NoteNO, QStringLiteral("坏模板")));
        QCOMPARE(env.sink.messages.size(), 1);
        QVERIFY2(env.sink.lastText().contains(QStringLiteral("坏模板.fr3")), qPrintable(env.sink.lastText()));
        QVERIFY2(env.sink.lastText().contains(expect), qPrintable(env.sink.lastText()));
        // A name reaching outside the template folder and an empty name are both refused; only the
        // return value is checked for these two.
        QVERIFY(!PrintService::prepare(NoteNO, QStringLiteral("../Data")));
        QVERIFY(!PrintService::prepare(NoteNO, QString()));
    }

    // Lines are stored last-first by the fixture; they print in line order.
    void linesPrintInLineOrder()
    {
        TestEnv env;
        // Five lines; the expected list is in line order, which textsStartingWith produces by
        // sorting on vertical position.
        QVERIFY(PrintFixture::insertNote(NoteNO, 5));
        const auto doc = PrintService::prepare(NoteNO, QStringLiteral("A4纸张（自适应行数）"));
        QVERIFY(doc);
        QCOMPARE(textsStartingWith(doc->pages[0], QStringLiteral("商品")),
                 QStringList({QStringLiteral("商品1 不锈钢螺丝M1"), QStringLiteral("商品2 不锈钢螺丝M2"),
                              QStringLiteral("商品3 不锈钢螺丝M3"), QStringLiteral("商品4 不锈钢螺丝M4"),
                              QStringLiteral("商品5 不锈钢螺丝M5")}));
    }

    // What goods cost never reaches paper: no shipped template (note or
    // statement) names a cost field, the note's data hold none, and the
    // designer offers none to place.
    void costIsNeverPrinted()
    {
        TestEnv env;
        QVERIFY(PrintFixture::insertNote(NoteNO, 2));
        // Both detail rows get a cost of 999, so any leak would have a value to print; the row
        // count of 2 proves both lines exist.
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("UPDATE tb_DeliveryDetail SET CostPrice = 999"), {}) == 2);
        // Scans the template sources under sourceDir(), subfolders included, rather than the
        // copies in the test environment.
        QDirIterator it(sourceDir() + QStringLiteral("/resources/Data/Template"), {QStringLiteral("*.fr3")},
                        QDir::Files, QDirIterator::Subdirectories);
        int templates = 0;
        // templates is incremented after each file's body runs, so it ends as the number of files
        // scanned.
        for (; it.hasNext(); ++templates) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString xml = QString::fromUtf8(f.readAll());
            QVERIFY2(!xml.contains(QStringLiteral("CostPrice"), Qt::CaseInsensitive) && !xml.contains(QStringLiteral("成本")),
                     qPrintable(it.fileName()));
        }
        // Needs at least one file beyond the eight shipped note templates.
        QVERIFY(templates >= shippedTemplates.size() + 1);
        Report::DataSet main, detail, setting;
        // readNote fills the three data sets templates bind to; none of them may carry CostPrice,
        // although the database row holds one.
        QVERIFY(PrintService::readNote(NoteNO, &main, &detail, &setting));
        QCOMPARE(detail.rowCount(), 2);
        QVERIFY(detail.hasField(QStringLiteral("SubTotal")));
        for (const Report::DataSet *ds : {&main, &detail, &setting})
            QVERIFY(!ds->hasField(QStringLiteral("CostPrice")));
        // The designer's field list for the detail set must offer SubTotal but not CostPrice.
        QVERIFY(!Designer::SampleNote::fields(Designer::SampleNote::DetailName).contains(QStringLiteral("CostPrice"), Qt::CaseInsensitive));
        QVERIFY(Designer::SampleNote::fields(Designer::SampleNote::DetailName).contains(QStringLiteral("SubTotal"), Qt::CaseInsensitive));
    }

    // A picture file that is missing or no image is skipped; a good one prints.
    void picturesFromSettings()
    {
        TestEnv env;
        QVERIFY(PrintFixture::insertNote(NoteNO, 1));
        const QString good = env.path(QStringLiteral("qr.png"));
        // A 40x40 black image that decodes, used as the good picture.
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::black);
        QVERIFY(img.save(good));
        const QString broken = env.path(QStringLiteral("logo.png"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Starts with the PNG signature byte and then holds junk, so the file exists under a .png
        // name but fails to decode.
        f.write("\x89PNG broken");
        f.close();
        // First a broken logo with a good code picture, then a good logo with a path to no file;
        // each time exactly one image is placed.
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_PrintSetting SET Logo = ?, QRCode = ? WHERE id = 1"),
                                      {broken, good}));
        auto doc = PrintService::prepare(NoteNO, Third);
        QVERIFY(doc);
        QCOMPARE(imageCount(*doc), 1);
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_PrintSetting SET Logo = ?, QRCode = ? WHERE id = 1"),
                                      {good, env.path(QStringLiteral("gone.png"))}));
        doc = PrintService::prepare(NoteNO, Third);
        QVERIFY(doc);
        QCOMPARE(imageCount(*doc), 1);
        // Skipping a bad picture is silent: neither case leaves a message.
        QCOMPARE(env.sink.messages.size(), 0);
    }

    void printOptions_data()
    {
        QTest::addColumn<QString>("lian2");
        QTest::addColumn<QString>("lian3");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("sets");
        const QString c1 = QStringLiteral("①存根联"), c2 = QStringLiteral("②客户联"), c3 = QStringLiteral("③财务联");
        // isLian2 and isLian3 add the second and third captions to the first, which is always
        // present. Copies gives sets, and 0, text and an empty value all read as 1.
        QTest::newRow("first only") << "0"
                                    << "0"
                                    << "1" << QStringList{c1} << 1;
        QTest::newRow("first and third") << "0"
                                         << "1"
                                         << "1" << QStringList{c1, c3} << 1;
        QTest::newRow("all, twice") << "1"
                                    << "1"
                                    << "2" << QStringList{c1, c2, c3} << 2;
        QTest::newRow("zero copies") << "1"
                                     << "0"
                                     << "0" << QStringList{c1, c2} << 1;
        QTest::newRow("text copies") << "0"
                                     << "0"
                                     << "abc" << QStringList{c1} << 1;
        QTest::newRow("empty copies") << "0"
                                      << "0"
                                      << "" << QStringList{c1} << 1;
    }

    // Copies in order, each page of a copy carrying its caption.
    void printOptions()
    {
        QFETCH(QString, lian2);
        QFETCH(QString, lian3);
        QFETCH(QString, copies);
        QFETCH(QStringList, captions);
        QFETCH(int, sets);
        TestEnv env;
        setIni(QStringLiteral("isLian2"), lian2);
        setIni(QStringLiteral("isLian3"), lian3);
        setIni(QStringLiteral("PrintCopies"), copies);
        const PrintService::Options o = PrintService::readOptions();
        QCOMPARE(o.captions, captions);
        QCOMPARE(o.sets, sets);
        QVERIFY(PrintFixture::insertNote(NoteNO, 7)); // two pages on a third sheet
        const auto doc = PrintService::prepare(NoteNO, Third);
        QVERIFY(doc);
        // Each caption gets its own two pages, so three captions give 6 pages; sets does not
        // multiply the prepared pages.
        QCOMPARE(doc->pages.size(), 2 * captions.size());
        for (int p = 0; p < doc->pages.size(); ++p) {
            bool found = false;
            // Pages 2k and 2k+1 belong to caption k, so p / 2 maps page 3 to caption 1.
            for (const auto &it : doc->pages[p].items)
                found = found || it.text == captions[p / 2];
            QVERIFY2(found, qPrintable(QStringLiteral("page %1").arg(p)));
        }
    }

    void orientationAndTemplateChoice()
    {
        TestEnv env;
        QVERIFY(PrintFixture::insertNote(NoteNO, 1));
        // isPortrait 0 selects landscape for the rest of the test, until it is set back below.
        setIni(QStringLiteral("isPortrait"), QStringLiteral("0"));
        // A4 turns: its rows break sooner, the remark down the right edge
        // ends at the foot of the turned page, and the printer is told.
        auto doc = PrintService::prepare(NoteNO, QStringLiteral("A4纸张（固定行数）"));
        QVERIFY(doc);
        // A4 turned is 297 x 210 and flagged landscape; one line still fits on a single page, and
        // no notice is given.
        QCOMPARE(doc->pages[0].paperSize, QSizeF(297, 210));
        QVERIFY(doc->pages[0].landscape);
        QCOMPARE(doc->pages.size(), 1);
        QVERIFY(doc->notices.isEmpty());
        doc = PrintService::prepare(NoteNO, Third); // landscape already
        QVERIFY(doc);
        // The third-sheet form is already wide at 241 x 93, so landscape leaves it as it is, again
        // with no notice.
        QCOMPARE(doc->pages[0].paperSize, QSizeF(241, 93));
        QVERIFY(doc->notices.isEmpty());
        // Upright, the wide form cannot stand up: printed as laid out, and said.
        setIni(QStringLiteral("isPortrait"), QStringLiteral("1"));
        doc = PrintService::prepare(NoteNO, Third);
        QVERIFY(doc);
        // Portrait cannot turn this form: size and orientation stay as designed, landscape is
        // false, and one notice says so.
        QCOMPARE(doc->pages[0].paperSize, QSizeF(241, 93));
        QVERIFY(!doc->pages[0].landscape);
        QCOMPARE(doc->notices, QStringList{QStringLiteral("此模板纵向放不下，已按模板原方向打印（宽幅模板可在“打印设置”中选横向）")});
        setIni(QStringLiteral("isPortrait"), QStringLiteral("0"));

        const QStringList names = GlobalHelper::GetTemplateNames();
        // The listing holds the eight shipped templates present in the test environment.
        QCOMPARE(names.size(), 8);
        setIni(QStringLiteral("DeliveryTemplateIndex"), QStringLiteral("2"));
        QCOMPARE(PrintService::chosenTemplateName(), names[2]);
        // An index past the end falls back to the first name instead of failing.
        setIni(QStringLiteral("DeliveryTemplateIndex"), QStringLiteral("99")); // a template was removed
        QCOMPARE(PrintService::chosenTemplateName(), names[0]);
    }

    // The chosen template is kept by its file name: files added to the
    // folder or a stale position never switch it to another layout.
    void templateChoiceFollowsTheFile()
    {
        TestEnv env;
        const QString chosen = QStringLiteral("二等分（固定行数）");
        const QStringList before = GlobalHelper::GetTemplateNames();
        // Saves both the name and its current index, as settings written by the application would
        // hold them.
        setIni(QStringLiteral("DeliveryTemplateName"), chosen);
        setIni(QStringLiteral("DeliveryTemplateIndex"), QString::number(before.indexOf(chosen)));
        const QString dir = AppPaths::templateDir();
        // Three copies of another template under new names change the listing, and the check below
        // confirms the chosen name's index has shifted.
        for (const QString &extra : {QStringLiteral("0甲"), QStringLiteral("0乙"), QStringLiteral("0丙")})
            QVERIFY(QFile::copy(dir + QStringLiteral("/三等分无明细.fr3"), dir + QLatin1Char('/') + extra + QStringLiteral(".fr3")));
        const QStringList after = GlobalHelper::GetTemplateNames();
        QCOMPARE(after.size(), before.size() + 3);
        QVERIFY(after.indexOf(chosen) != before.indexOf(chosen)); // the position moved
        QCOMPARE(PrintService::chosenTemplateName(), chosen);
        // A name whose file is gone falls back to the position.
        QVERIFY(QFile::remove(dir + QLatin1Char('/') + chosen + QStringLiteral(".fr3")));
        const QStringList gone = GlobalHelper::GetTemplateNames();
        // With the chosen file deleted, the old index is applied to the new listing; value() gives
        // an empty name if that index is now past the end.
        QCOMPARE(PrintService::chosenTemplateName(), gone.value(before.indexOf(chosen)));
        // Settings from before the name was kept: the position alone.
        setIni(QStringLiteral("DeliveryTemplateName"), QString());
        // With the name empty, only the index counts, here 1.
        setIni(QStringLiteral("DeliveryTemplateIndex"), QStringLiteral("1"));
        QCOMPARE(PrintService::chosenTemplateName(), gone[1]);
    }

    // A form that cannot turn prints as designed, and the preview says why.
    void previewSaysWhenItCannotTurn()
    {
        TestEnv env;
        QVERIFY(PrintFixture::insertNote(NoteNO, 7));
        setIni(QStringLiteral("isPortrait"), QStringLiteral("0"));
        // A narrow strip whose title alone is taller than the turned strip.
        QFile strip(AppPaths::templateDir() + QStringLiteral("/窄条.fr3"));
        QVERIFY(strip.open(QIODevice::WriteOnly));
        // The page is 60 x 297 with margins of 5. Turned, the printable height would be 60 - 10 =
        // 50, far below the 400-high title, so the form cannot turn.
        strip.write(R"(<TfrxReport><TfrxReportPage Name="Page1" PaperWidth="60" PaperHeight="297" LeftMargin="5"
            RightMargin="5" TopMargin="5" BottomMargin="5"><TfrxReportTitle Name="T" Height="400">
            <TfrxMemoView Name="m" Width="100" Height="20" Text="x"/></TfrxReportTitle></TfrxReportPage></TfrxReport>)");
        strip.close();
        QPointer<TfrmPreview> w = PrintService::preview(NoteNO, QStringLiteral("窄条"));
        QVERIFY(w);
        // Printed as designed, the note fits on one page, and the status label must mention
        // landscape.
        QCOMPARE(w->pageCount(), 1);
        auto *status = w->findChild<QLabel *>(QStringLiteral("lblStatus"));
        QVERIFY(status->isVisible());
        QVERIFY2(status->text().contains(QStringLiteral("横向")), qPrintable(status->text()));
        w->close();
    }

    // The preview pages with buttons and keys and exports the PDF it shows.
    void previewWindow()
    {
        TestEnv env;
        // 16 lines with the second copy turned on give 6 pages on the third-sheet form.
        QVERIFY(PrintFixture::insertNote(NoteNO, 16));
        setIni(QStringLiteral("isLian2"), QStringLiteral("1"));
        QPointer<TfrmPreview> w = PrintService::preview(NoteNO, Third);
        QVERIFY(w);
        QCOMPARE(w->pageCount(), 6);
        auto *label = w->findChild<QLabel *>(QStringLiteral("lblPage"));
        QCOMPARE(label->text(), QStringLiteral("第 1 / 6 页"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnNext")), Qt::LeftButton);
        QCOMPARE(w->pageIndex(), 1);
        QTest::keyClick(w, Qt::Key_PageDown);
        QCOMPARE(w->pageIndex(), 2);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnLast")), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("第 6 / 6 页"));
        // On the last page the Next button is disabled.
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btnNext"))->isEnabled());
        // It opens showing the whole page and remembers the zoom picked.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Checked only after the window is exposed, so the fit is measured on a window that is
        // actually shown.
        QVERIFY(w->fitsWholePage());
        const int fitted = w->zoomPercent();
        // Ctrl+= zooms in and leaves fit mode; the new percent is written to PreviewZoom at once.
        QTest::keyClick(w, Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(!w->fitsWholePage());
        QVERIFY2(w->zoomPercent() > fitted, qPrintable(QString::number(w->zoomPercent())));
        const int picked = w->zoomPercent();
        QCOMPARE(IniHelper::ReadIniInteger(QStringLiteral("Main"), QStringLiteral("PreviewZoom"), 0), picked);
        {
            // Landscape is this form's own orientation, so the second preview has nothing to
            // report and keeps its status label hidden.
            setIni(QStringLiteral("isPortrait"), QStringLiteral("0")); // the wide form's own way: nothing to say
            QPointer<TfrmPreview> again = PrintService::preview(NoteNO, Third);
            QVERIFY(again);
            // The new window opens at the saved zoom rather than fitted.
            QCOMPARE(again->zoomPercent(), picked);
            QVERIFY(!again->findChild<QLabel *>(QStringLiteral("lblStatus"))->isVisibleTo(again));
            again->close();
        }
        // Saves a screenshot of the preview only when a render folder is set.
        if (!qEnvironmentVariableIsEmpty("KAIDAN_RENDER_DIR"))
            w->grab().save(qEnvironmentVariable("KAIDAN_RENDER_DIR") + QStringLiteral("/frmPreview.png"));

        const QString pdf = env.path(QStringLiteral("preview.pdf"));
        TfrmPreview::setPdfPathChooser([&](QWidget *, const QString &) { return pdf; });
        auto restore =
            qScopeGuard([] { TfrmPreview::setPdfPathChooser([](QWidget *, const QString &) { return QString(); }); });
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnExportPdf")), Qt::LeftButton);
        QCOMPARE(env.sink.count(Kind::Done), 1);
        // The exported PDF holds all six pages, not just the one on screen.
        QCOMPARE(PrintFixture::pdfPages(pdf), 6);
        QTest::keyClick(w, Qt::Key_Escape);
        // The window deletes itself on close; QTRY_VERIFY waits until the QPointer turns null.
        QTRY_VERIFY(!w); // deleted on close
    }

    // Each page saved as a PNG at the chosen resolution, named after the
    // note; the current page copied to the clipboard; a folder that cannot
    // be written is named in a box and leaves no file.
    void notesAsPictures()
    {
        TestEnv env;
        QVERIFY(PrintFixture::insertNote(NoteNO, 16));
        setIni(QStringLiteral("isLian2"), QStringLiteral("1"));
        QPointer<TfrmPreview> w = PrintService::preview(NoteNO, Third);
        QVERIFY(w);
        const int pages = w->pageCount();
        QVERIFY(pages > 1);
        QString suggested;
        QString chosen = env.path(QStringLiteral("单据图片/%1.png").arg(NoteNO));
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("单据图片"))));
        // Records the suggested path and returns chosen, which is reassigned further down to steer
        // later saves.
        NotePicture::setPathChooser([&](QWidget *, const QString &s) {
            suggested = s;
            return chosen;
        });
        auto restore = qScopeGuard([] { NotePicture::setPathChooser([](QWidget *, const QString &) { return QString(); }); });
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnSavePicture")), Qt::LeftButton);
        QVERIFY(suggested.endsWith(QStringLiteral("送货单_%1.png").arg(NoteNO)));
        QCOMPARE(env.sink.count(Kind::Done), 1);
        const QSizeF paper = w->document().pages[0].paperSize;
        // Each page becomes NoteNO_1.png to NoteNO_N.png beside the chosen name, at 200 dpi by
        // default. Width is paper × 200 / 25.4, so 241 gives 1897.6, rounded to 1898 px, and the
        // file records the same resolution.
        for (int i = 1; i <= pages; ++i) {
            const QImage img(env.path(QStringLiteral("单据图片/%1_%2.png").arg(NoteNO).arg(i)));
            QVERIFY2(!img.isNull(), qPrintable(QString::number(i)));
            QCOMPARE(img.width(), qRound(paper.width() * 200 / 25.4));
            QCOMPARE(qRound(img.dotsPerMeterX() * 0.0254), 200);
        }

        // The current page, at the resolution set, goes to the clipboard.
        setIni(QStringLiteral("PictureDpi"), QStringLiteral("100"));
        // With PictureDpi at 100, the clipboard copy of a 241-wide page is 949 px wide.
        QTest::keyClick(w, Qt::Key_PageDown);
        // Ctrl+C copies the current page, which is page 2 after PageDown, and the status label
        // names that page.
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.width(), qRound(w->document().pages[1].paperSize.width() * 100 / 25.4));
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("lblStatus"))->text().contains(QStringLiteral("第 2 页")));

        // Into a "folder" that is a file: a box names the file, nothing is written.
        QFile blocker(env.path(QStringLiteral("不是目录")));
        // A plain file is made under the name a folder would have, so any save into it fails.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        chosen = env.path(QStringLiteral("不是目录/单.png"));
        // Ctrl+Shift+S saves the pictures the way the button does; the warning names the first
        // file it could not write.
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(env.sink.count(Kind::Warning), 1);
        QVERIFY(env.sink.lastText().contains(QStringLiteral("单_1.png")));
        w->close();

        // From the history: a one-page note is one file under the chosen name.
        QVERIFY(PrintFixture::insertNote(QStringLiteral("D2"), 2));
        // From the history with one copy, the two-line note is a single page, saved as the chosen
        // name plus .png with no _1 suffix.
        setIni(QStringLiteral("isLian2"), QStringLiteral("0"));
        chosen = env.path(QStringLiteral("单据图片/一页"));
        QVERIFY(PrintService::savePictures(QStringLiteral("D2"), Third));
        QVERIFY(QFile::exists(env.path(QStringLiteral("单据图片/一页.png"))));
        QVERIFY(!QFile::exists(env.path(QStringLiteral("单据图片/一页_1.png"))));
    }

    // A real CUPS queue (CUPS-PDF) receives the note; the PDF it writes
    // holds the note's text.
    void printsThroughCupsQueue()
    {
        TestEnv env;
        const QString script = sourceDir() + QStringLiteral("/scripts/cups-test-queue.sh");
        // Skipped when the helper script is missing or not executable.
        if (!QFileInfo(script).isExecutable())
            QSKIP("scripts/cups-test-queue.sh not found (KAIDAN_SOURCE_DIR unset)");
        // CUPS filters run as user lp and must reach the spool below the test folder
        QFile::setPermissions(env.dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ExeGroup | QFileDevice::ExeOther);
        // Owner gets full access and group and others get search only, so CUPS filters running as
        // lp can pass through to the spool without listing the folder.
        const QString dir = env.path(QStringLiteral("cups"));
        const QString out = env.path(QStringLiteral("cups-out"));
        // The queue name carries the process id, so parallel runs never share a queue.
        const QString queue = QStringLiteral("kaidan_%1").arg(QCoreApplication::applicationPid());
        QProcess start;
        start.start(script, {QStringLiteral("start"), dir, queue, out});
        QVERIFY(start.waitForFinished(30000));
        const QString err = QString::fromUtf8(start.readAllStandardError()).trimmed();
        // Created before any skip, so the queue is stopped on every exit path once start has run.
        auto stop = qScopeGuard([&] { QProcess::execute(script, {QStringLiteral("stop"), dir, queue}); });
        // Exit code 2 from the script means CUPS cannot run here, which is treated as a skip
        // rather than a failure.
        if (start.exitCode() == 2)
            QSKIP(qPrintable(QStringLiteral("CUPS test queue cannot start here: ") + err));
        QVERIFY2(start.exitCode() == 0, qPrintable(err));
        // The script prints the server socket on standard output.
        const QByteArray socket = start.readAllStandardOutput().trimmed();

        const QByteArray saved = qgetenv("CUPS_SERVER");
        // CUPS_SERVER is set only while the child starts; the child inherits it, and the parent's
        // value is restored or unset straight after, so this process's own print support is never
        // pointed at the test server.
        qputenv("CUPS_SERVER", socket);
        QScopedPointer<QProcess> child(TestRunner::startChild("cupsPrint", {queue}));
        if (saved.isEmpty())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", saved);
        QVERIFY(child->waitForFinished(60000));
        // Exit code 3 from the child becomes a skip, matching the check in cupsPrintChild.
        if (child->exitCode() == 3)
            QSKIP("Qt's print support does not see the CUPS test queue");
        QCOMPARE(child->exitCode(), 0);

        QString pdf;
        // Polls for up to 30 s until a non-empty PDF appears in the output folder; an empty file
        // means it is still being written.
        QTRY_VERIFY_WITH_TIMEOUT(
            !(pdf =
                  [&] {
                      const QFileInfoList l = QDir(out).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
                      return l.isEmpty() || l.first().size() == 0 ? QString() : l.first().filePath();
                  }())
                 .isEmpty(),
            30000);
        // CUPS-PDF rewrites the job through PostScript, which drops the text
        // layer; so compare the page it wrote with our own rendering instead.
        QTRY_COMPARE_WITH_TIMEOUT(PrintFixture::pdfPages(pdf), 1, 10000);
        // The page count is also polled beforehand, since the file may still be growing when it
        // first appears.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        // the form's own size, 241 x 93 mm, not the queue's default paper
        const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(infoText);
        QVERIFY2(size.hasMatch(), qPrintable(infoText));
        QFile log(dir + QStringLiteral("/log/error_log"));
        log.open(QIODevice::ReadOnly);
        QStringList jobLines;
        for (const QByteArray &l : log.readAll().split('\n'))
            if (l.contains("argv[5]") || l.contains("PageSize") || l.contains("media"))
                jobLines << QString::fromUtf8(l);
        infoText += jobLines.join(QLatin1Char('\n'));
        // Size is in points: 241 × 72 / 25.4 = 683.1 and 93 gives 263.6, each within 2. The job
        // lines taken from the CUPS error_log are added to the failure text to show which paper
        // was requested.
        QVERIFY2(qAbs(size.captured(1).toDouble() - 683.1) < 2 && qAbs(size.captured(2).toDouble() - 263.6) < 2,
                 qPrintable(infoText));
        QProcess toPng;
        toPng.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                                 QStringLiteral("-singlefile"), pdf, env.path(QStringLiteral("cups"))});
        QVERIFY(toPng.waitForFinished(30000));
        const QImage printed(env.path(QStringLiteral("cups.png")));
        QVERIFY(!printed.isNull());
        // The same note with the same 4 lines as the child printed, prepared here because the
        // child's database is not shared.
        QVERIFY(PrintFixture::insertNote(NoteNO, 4));
        const auto doc = PrintService::prepare(NoteNO, Third);
        QVERIFY(doc);
        // Our own PDF through the same rasterizer, so only the print path differs.
        QVERIFY(Report::Renderer::writePdf(*doc, env.path(QStringLiteral("ours.pdf")), nullptr));
        QProcess oursToPng;
        // Rasterizes only page 1, at the same 50 dpi, to match the single page CUPS wrote.
        oursToPng.start(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-singlefile"),
                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                         env.path(QStringLiteral("ours.pdf")), env.path(QStringLiteral("ours"))});
        QVERIFY(oursToPng.waitForFinished(30000));
        const QImage ours(env.path(QStringLiteral("ours.png")));
        QVERIFY(!ours.isNull());
        // The CUPS page must carry more than 2% ink, so it is not blank, and stay within 30% of
        // ours: if ours is 0.10, anything from 0.07 to 0.13 passes.
        const double a = PrintFixture::inkShare(printed), b = PrintFixture::inkShare(ours);
        QVERIFY2(a > 0.02 && qAbs(a - b) < 0.3 * b, qPrintable(QStringLiteral("ink %1 vs %2").arg(a).arg(b)));
    }
};

KAIDAN_TEST(TestPrintService)
#include "tst_PrintService.moc"

/*
 * Feeds the template reader, designer, preview and PDF writer with inputs built to misbehave, and
 * checks that each one clamps the input or refuses it with a single message, rather than hanging
 * or writing a partial file. Templates are generated as .fr3 XML into the template folder or the
 * test folder. They are then read through Fr3::loadFile or opened through PrintService::preview
 * and the template window. FullDevice and DiskFull give a disk that runs out of room. Each test
 * builds its own TestEnv and counts the messages in env.sink, so every count starts from zero.
 */
#include "AppPaths.h"
#include "designer/DesignerView.h"
#include "designer/ufrmDesigner.h"
#include "DiskFull.h"
#include "ListGrid.h"
#include "PrintFixture.h"
#include "PrintService.h"
#include "report/Fr3Io.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"
#include "report/ufrmPreview.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmTemplate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using MessageSink::Kind;
using namespace Report;

namespace
{

const QString NoteNO = QStringLiteral("SH20260331001");

// True only when the file opened and every byte went out in one write; a short write counts as a
// failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Gives an empty array when the file cannot be opened, so a missing file never equals non-empty
// expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One page of the given size holding a master band with `memos` small text
// objects, and `extraPages` more empty pages.
QByteArray generated(const QString &width, const QString &height, int memos, int extraPages = 0)
{
    // Each call builds the whole document as one UTF-8 byte array; nothing is escaped, so width
    // and height go into the attributes exactly as given.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport>\n";
    out += QStringLiteral("<TfrxReportPage Name=\"Page1\" PaperWidth=\"%1\" PaperHeight=\"%2\">\n")
               .arg(width, height)
               .toUtf8();
    out += "<TfrxMasterData Name=\"M\" Height=\"20\" Width=\"700\" DataSetName=\"frxDsDetail\">\n";
    // Left wraps with i % 600, so 10-wide memos always stay inside the 700-wide band however many
    // are asked for; memo 601, for example, sits at Left 1.
    for (int i = 0; i < memos; ++i)
        out += QStringLiteral("<TfrxMemoView Name=\"m%1\" Left=\"%2\" Width=\"10\" Height=\"10\" Text=\"x\"/>\n")
                   .arg(i)
                   .arg(i % 600)
                   .toUtf8();
    out += "</TfrxMasterData>\n</TfrxReportPage>\n";
    // Extra pages carry only a name (P0, P1, ...), so they add pages without adding any band or
    // memo.
    for (int p = 0; p < extraPages; ++p)
        out += QStringLiteral("<TfrxReportPage Name=\"P%1\"/>\n").arg(p).toUtf8();
    out += "</TfrxReport>\n";
    return out;
}

// Scans from row 1 upward and returns the first row whose column 1 equals name, or -1; row 0 is
// never examined.
int rowOf(ListGrid *sg, const QString &name)
{
    for (int r = 1; r < sg->rows(); ++r)
        if (sg->cell(r, 1) == name)
            return r;
    return -1;
}

// A device that takes `room` bytes and then refuses, as a full disk does.
class FullDevice : public QIODevice
{
public:
    // Opened for writing in the constructor, so a writer can use the device straight away.
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    // Bytes accepted so far; it never exceeds m_room.
    qint64 taken = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // A chunk is taken whole or refused whole: with room 100 and 60 already taken, a 50-byte write
    // fails even though 40 bytes are free, and taken stays 60.
    qint64 writeData(const char *, qint64 len) override
    {
        if (taken + len > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        taken += len;
        return len;
    }

private:
    qint64 m_room;
};

// Two identical pages, each holding one text item with CJK characters, so writePdf has real
// content to put out on more than one page.
PreparedReport onePage()
{
    PreparedReport doc;
    PreparedPage page;
    page.paperSize = QSizeF(100, 100);
    PreparedItem text;
    text.rect = QRectF(10, 10, 80, 10);
    text.text = QStringLiteral("送货单 PDF");
    page.items << text;
    doc.pages << page << page;
    return doc;
}

} // namespace

class TestHostileTemplates : public QObject
{
    Q_OBJECT
private slots:
    // Set once for the whole class, so every layout measures text with the same application font.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // Paper sizes no printer takes are brought into range when read, and the
    // designer opens on them (it used to draw its grid without end).
    void paperOutOfRange_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSizeF>("size");
        // The expected sizes show each side clamped into 10..2000: 1e308 and 1e9 become 2000,
        // while -50, -1e300 and 0 become 10.
        QTest::newRow("1e308 wide") << "1e308" << "297" << QSizeF(2000, 297);
        QTest::newRow("1e9 tall") << "210" << "1e9" << QSizeF(210, 2000);
        QTest::newRow("negative") << "-50" << "-1e300" << QSizeF(10, 10);
        QTest::newRow("zero") << "0" << "148" << QSizeF(10, 148);
    }
    void paperOutOfRange()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSizeF, size);
        TestEnv env;
        const QString path = AppPaths::templateDir() + QStringLiteral("/巨幅.fr3");
        QVERIFY(writeFile(path, generated(width, height, 3)));

        const Fr3::LoadResult loaded = Fr3::loadFile(path);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        const Page *page = loaded.document->pages().first();
        QCOMPARE(QSizeF(page->paperWidth, page->paperHeight), size);
        // Only one warning for the page, even in the negative row where both sides were clamped.
        QCOMPARE(loaded.warnings.size(), 1);

        TfrmTemplate w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *sg = w.findChild<ListGrid *>(QStringLiteral("sg"));
        bool painted = false;
        // designTemplate runs the designer modally and returns only once it closes. This timer
        // fires inside that modal loop, grabs the view to prove it can paint, and then rejects so
        // that the call below can return.
        QTimer::singleShot(50, [&] {
            if (auto *d = qobject_cast<TfrmDesigner *>(QApplication::activeModalWidget())) {
                painted = !d->view()->grab().isNull();
                d->reject();
            }
        });
        // The grid lists the template under its file name without .fr3.
        const int row = rowOf(sg, QStringLiteral("巨幅"));
        QVERIFY(row > 0);
        QVERIFY(w.designTemplate(sg->cell(row, 1)));
        QVERIFY(painted);
        // The clamp reaches the user exactly once, as a hint, along the designer path.
        QCOMPARE(env.sink.count(Kind::Hint), 1);
        QVERIFY(env.sink.lastText().contains(QStringLiteral("超出范围")));
    }

    // The object count, not only the byte size, bounds what is read.
    void objectCap_data()
    {
        QTest::addColumn<int>("memos");
        QTest::addColumn<bool>("ok");
        // The page and the band count too.
        QTest::newRow("at the cap") << Fr3::MaxObjects - 2 << true;
        // MaxObjects - 2 memos plus the page and the band make exactly MaxObjects objects, which
        // still loads; one more memo goes past the cap.
        QTest::newRow("one past") << Fr3::MaxObjects - 1 << false;
        QTest::newRow("fifty thousand") << 50000 << false;
    }
    void objectCap()
    {
        QFETCH(int, memos);
        QFETCH(bool, ok);
        TestEnv env;
        const QString path = env.path(QStringLiteral("多对象.fr3"));
        QVERIFY(writeFile(path, generated(QStringLiteral("210"), QStringLiteral("297"), memos)));
        const Fr3::LoadResult loaded = Fr3::loadFile(path);
        QCOMPARE(loaded.ok(), ok);
        if (!ok) {
            // The error must name both the file and the reason.
            QVERIFY(loaded.error.contains(QStringLiteral("多对象.fr3")));
            QVERIFY(loaded.error.contains(QStringLiteral("对象过多")));
        }
    }

    // Templates within the object cap that would still lay out without end
    // (too many pages, too many printed objects) stop with a message naming
    // the file; no preview opens.
    void layoutCap_data()
    {
        QTest::addColumn<int>("memos");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("why");
        // Each row trips a different layout limit: 2000 empty extra pages with one memo, or 2500
        // memos on a single page. The expected reason text is in why.
        QTest::newRow("pages") << 1 << 2000 << QStringLiteral("页面过多");
        QTest::newRow("objects") << 2500 << 0 << QStringLiteral("打印对象过多");
    }
    void layoutCap()
    {
        QFETCH(int, memos);
        QFETCH(int, pages);
        QFETCH(QString, why);
        TestEnv env;
        // The note has 50 detail lines, so the master band has rows to repeat over.
        QVERIFY(PrintFixture::insertNote(NoteNO, 50));
        const QString path = AppPaths::templateDir() + QStringLiteral("/循环.fr3");
        QVERIFY(writeFile(path, generated(QStringLiteral("210"), QStringLiteral("297"), memos, pages)));
        QPointer<TfrmPreview> w = PrintService::preview(NoteNO, QStringLiteral("循环"));
        // A null pointer means no preview window was created.
        QVERIFY(!w);
        // Exactly one warning: the failure is reported once, not once per page or per object.
        QCOMPARE(env.sink.count(Kind::Warning), 1);
        QVERIFY2(env.sink.lastText().contains(QStringLiteral("循环.fr3")), qPrintable(env.sink.lastText()));
        QVERIFY2(env.sink.lastText().contains(why), qPrintable(env.sink.lastText()));
    }

    // A device that stops taking bytes makes the PDF fail, with the reason.
    void pdfIntoFullDevice_data()
    {
        QTest::addColumn<qint64>("room");
        // With 0 bytes the first write is refused, 100 lets a header-sized start through, and 3000
        // fails partway; every row must give the same reason.
        QTest::newRow("nothing") << qint64(0);
        QTest::newRow("header only") << qint64(100);
        QTest::newRow("most of it") << qint64(3000);
    }
    void pdfIntoFullDevice()
    {
        QFETCH(qint64, room);
        FullDevice dev(room);
        QString error;
        // writePdf must return false and fill error, rather than report success after a write has
        // failed.
        QVERIFY(!Renderer::writePdf(onePage(), dev, &error));
        QCOMPARE(error, QStringLiteral("磁盘已满"));
    }

    // "导出PDF" on a full disk: the real cause, no success box, no file
    // half-written in place and the file it would have replaced untouched.
    void pdfExportOnFullDisk_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a file") << true;
    }
    void pdfExportOnFullDisk()
    {
        QFETCH(bool, existing);
        TestEnv env;
        QVERIFY(PrintFixture::insertNote(NoteNO, 20));
        QPointer<TfrmPreview> w = PrintService::preview(NoteNO, QStringLiteral("A4纸张（固定行数）"));
        QVERIFY(w);
        // Deletes the preview even when a check fails early; if the window is already gone, the
        // QPointer is null and the delete does nothing.
        auto closeIt = qScopeGuard([&] { delete w; });
        const QString folder = env.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString pdf = folder + QStringLiteral("/送货单.pdf");
        if (existing)
            QVERIFY(writeFile(pdf, "old pdf"));
        // Replaces the save dialog so the export goes straight to pdf. The guard below puts back a
        // chooser that returns an empty path, so later tests are not steered to this file.
        TfrmPreview::setPdfPathChooser([&](QWidget *, const QString &) { return pdf; });
        auto restore =
            qScopeGuard([] { TfrmPreview::setPdfPathChooser([](QWidget *, const QString &) { return QString(); }); });
        {
            // The full-disk condition holds only inside this block; the second click further down
            // runs after it has ended.
            DiskFull full(8 * 1024);
            QVERIFY(full.ok());
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnExportPdf")), Qt::LeftButton);
        }
        QCOMPARE(env.sink.count(Kind::Done), 0);
        QCOMPARE(env.sink.count(Kind::Warning), 1);
        QVERIFY2(env.sink.lastText().contains(QStringLiteral("磁盘已满")), qPrintable(env.sink.lastText()));
        // Hidden files are listed too, so a leftover temporary file beside the target fails the
        // check; only the old file, or nothing, may remain.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{QStringLiteral("送货单.pdf")} : QStringList());
        if (existing)
            QCOMPARE(readAll(pdf), QByteArray("old pdf"));

        // With room again the same button writes the whole file.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnExportPdf")), Qt::LeftButton);
        QCOMPARE(env.sink.count(Kind::Done), 1);
        // A complete PDF ends with the %%EOF marker, which tells a whole file apart from a cut-off
        // one.
        QVERIFY(readAll(pdf).trimmed().endsWith("%%EOF"));
    }
};

KAIDAN_TEST(TestHostileTemplates)
#include "tst_HostileTemplates.moc"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "PrintFixture.h"
#include "PrintService.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "report/ufrmPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using MessageSink::Kind;

namespace {

const QStringList shippedTemplates = {
    QStringLiteral("三等分（固定行数）"), QStringLiteral("三等分（自适应行数）"), QStringLiteral("二等分（固定行数）"),
    QStringLiteral("二等分（自适应行数）"), QStringLiteral("A4纸张（固定行数）"), QStringLiteral("A4纸张（自适应行数）"),
    QStringLiteral("三等分无明细")};

// Where rendered PDFs go: KAIDAN_RENDER_DIR keeps them for a look, else the test folder.
QString outDir(const TestEnv &env)
{
    const QString keep = qEnvironmentVariable("KAIDAN_RENDER_DIR");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        return keep;
    }
    return env.dir();
}

void setIni(const QString &key, const QString &value)
{
    QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), key, value));
}

} // namespace

class TestPrintService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void shippedTemplatesRender_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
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
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_PrintSetting SET DeliveryTitle = ?, BottomRemark = ? WHERE id = 1"),
                                      {QStringLiteral("砚溪五金建材商行"), QStringLiteral("地址：苏州市吴中区木渎镇金山路18号  电话：0512-66668888")}));
        setIni(QStringLiteral("isLian2"), QStringLiteral("1"));
        setIni(QStringLiteral("isLian3"), QStringLiteral("1"));
        const QString pdf = outDir(env) + QStringLiteral("/%1-%2.pdf").arg(name).arg(lines);
        QVERIFY(PrintService::exportPdf(QStringLiteral("SH20260331001"), name, pdf));
        QCOMPARE(env.sink.messages.size(), 0);
        const QString text = PrintFixture::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("SH20260331001")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("华丰建材商行")));
        QVERIFY(text.contains(QStringLiteral("壹仟伍佰元整")));
        QVERIFY(text.contains(QStringLiteral("砚溪五金建材商行")));
        for (const QString &c : {QStringLiteral("存"), QStringLiteral("客"), QStringLiteral("财")})
            QVERIFY2(text.contains(c), qPrintable(c));
        if (!name.contains(QStringLiteral("无明细")))
            QVERIFY(text.contains(QStringLiteral("商品%1 不锈钢螺丝").arg(lines)));
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {pdf});
        QVERIFY(fonts.waitForFinished(30000));
        const QString f = QString::fromUtf8(fonts.readAllStandardOutput());
        QVERIFY2(f.contains(QStringLiteral("WenQuanYi")) && f.contains(QStringLiteral(" yes ")), qPrintable(f));
    }
};

KAIDAN_TEST(TestPrintService)
#include "tst_PrintService.moc"

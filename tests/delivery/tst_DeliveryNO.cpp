/*
 * Drives the delivery number settings window with real clicks and keys over a fresh data folder
 * and checks its layout, what it loads from the settings file, its live preview, its input checks
 * and what Save writes. Each test writes the numbering keys with writeNumbering before opening the
 * window, since the window reads them when it is shown. Fixture opens the window and finds its
 * widgets by object name; results are read back from the file through setting, and
 * deliveryNumberChanged is watched with QSignalSpy.
 */
#include "AppPaths.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmDeliveryNO.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "NumberingFixture.h"

#include <memory>

namespace
{
using NumberingFixture::Missing;
using NumberingFixture::writeNumbering;

// Falls back to Missing, so a key absent from the file is told apart from one saved empty.
QString setting(const char *key)
{
    return IniHelper::ReadIniString(QStringLiteral("Main"), QString::fromLatin1(key), Missing);
}

// Set KAIDAN_GRAB_DIR to look at the window in the states the tests reach.
void grabIfAsked(QWidget *w, const QString &name)
{
    // Screenshots are saved, as <name>.png in that folder, only when the variable is set.
    const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QByteArray configBytes()
{
    // Gives an empty array when the file cannot be opened, for instance when a folder stands at
    // its path.
    QFile f(AppPaths::configFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The window over a fresh data folder, shown and ready for keys.
struct Fixture {
    TestEnv env{false};
    // Held by pointer so open can build a new window, dropping the previous one, which then reads
    // the settings afresh.
    std::unique_ptr<TfrmDeliveryNO> form;

    template <typename T> T *get(const char *name) const { return form->findChild<T *>(QString::fromLatin1(name)); }
    QLineEdit *counter() const { return get<QLineEdit>("edtBeginNum"); }
    QLineEdit *prefix() const { return get<QLineEdit>("edtNOPreCustom"); }
    QCheckBox *chkPrefix() const { return get<QCheckBox>("chkNOPreCustom"); }
    QCheckBox *chkDate() const { return get<QCheckBox>("chkNOPreDate"); }
    QString preview() const { return get<QLabel>("lblPreview")->text(); }
    QString msg() const { return get<QLabel>("lblMsg")->text(); }

    void open()
    {
        form = std::make_unique<TfrmDeliveryNO>();
        form->show();
        form->activateWindow();
        // Waiting for activation lets the key events that follow reach the window.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    void save() { click(get<QPushButton>("btnSave")); }
    // With replace, Ctrl+A selects everything so the typed text overwrites it; otherwise End puts
    // the cursor after the text so it is appended.
    void typeInto(QLineEdit *e, const QString &text, bool replace = false)
    {
        e->setFocus();
        if (replace)
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClick(e, Qt::Key_End);
        // An empty string sends no key, so Delete is needed to clear the selected text.
        if (replace && text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
};
} // namespace

class TestDeliveryNO : public QObject
{
    Q_OBJECT
private slots:
    // One font for the whole run keeps text-dependent sizes fixed for the geometry checks in
    // layout.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void layout()
    {
        Fixture f;
        f.open();
        QCOMPARE(f.form->windowTitle(), QStringLiteral("送货单号"));
        QCOMPARE(f.form->size(), QSize(420, 312));
        struct Place {
            const char *name;
            QRect rect;
        };
        const Place places[] = {
            {"gb1", {8, 8, 404, 230}},
            {"chkNOPreCustom", {36, 60, 104, 22}},
            {"edtNOPreCustom", {154, 56, 215, 29}},
            {"chkNOPreDate", {36, 96, 104, 22}},
            {"edtNOPreDate", {154, 92, 215, 29}},
            {"edtBeginNum", {154, 126, 215, 29}},
            {"btnSave", {146, 270, 90, 26}},
        };
        for (const Place &p : places) {
            QWidget *w = f.get<QWidget>(p.name);
            QVERIFY2(w, p.name);
            QCOMPARE(w->geometry(), p.rect);
            // Every listed control except the group box gb1 must also carry an accessible name.
            QVERIFY2(!w->accessibleName().isEmpty() || QByteArray(p.name) == "gb1", p.name);
        }
        QCOMPARE(f.get<QLabel>("lbl1")->text(), QStringLiteral("注意: 送货单号不允许出现重复！"));
        QCOMPARE(f.get<QLabel>("lbl1")->pos(), QPoint(36, 28));
        QCOMPARE(f.get<QLabel>("lbl2")->pos(), QPoint(36, 131));
        QCOMPARE(f.get<QLabel>("lbl3")->pos(), QPoint(36, 163));
        QCOMPARE(f.get<QLabel>("lblPreview")->pos(), QPoint(154, 163));
        QVERIFY(f.get<QLabel>("lblPreview")->font().bold());
        QCOMPARE(f.get<QLabel>("lblMsg")->pos(), QPoint(36, 195));
        QVERIFY(f.get<QLineEdit>("edtNOPreDate")->isReadOnly());
        QVERIFY(f.form->findChild<QObject *>(QStringLiteral("tmrAutoHideMsg")));
        grabIfAsked(f.form.get(), QStringLiteral("TfrmDeliveryNO"));
    }

    // The window shows what the settings hold, and names bad settings.
    // clang-format off
    void showFillsFromSettings_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("preDate");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("prefixOn");
        QTest::addColumn<bool>("dateOn");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("msg");
        // TestEnv's clock says 31 March 2026.
        QTest::newRow("all on") << "A" << "-1" << "0000001" << true << true << "A2603310000001" << "提示";
        QTest::newRow("counter only") << "" << "0" << "0099" << false << false << "0099" << "提示";
        // With no date key the switch reads as off, while prefix and counter still load.
        QTest::newRow("date switch missing keeps real counter")
            << "A" << Missing << "0000042" << true << false << "A0000042" << "提示";
        // Letters in a stored counter are shown and previewed as they are, and a message names the
        // problem.
        QTest::newRow("letters in counter") << "A" << "0" << "12ab" << true << false << "A12ab"
                                            << "提示: 起始数只能由数字 0-9 组成！";
        QTest::newRow("counter missing") << "" << "0" << Missing << false << false << "" << "提示: 起始数不能为空！";
        QTest::newRow("bad prefix") << "A/B" << "0" << "1" << true << false << "A/B1"
                                    << QStringLiteral("提示: 前缀不能包含字符“/”！");
    }
    // clang-format on
    void showFillsFromSettings()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, preDate);
        QFETCH(QString, counter);
        QFETCH(bool, prefixOn);
        QFETCH(bool, dateOn);
        QFETCH(QString, preview);
        QFETCH(QString, msg);
        Fixture f;
        writeNumbering(prefix, preDate, counter);
        f.open();
        QCOMPARE(f.chkPrefix()->isChecked(), prefixOn);
        QCOMPARE(f.prefix()->isEnabled(), prefixOn);
        QCOMPARE(f.prefix()->text(), prefix);
        QCOMPARE(f.chkDate()->isChecked(), dateOn);
        // The date field always shows the date from TestEnv's clock; only its enabled state
        // follows the switch.
        QCOMPARE(f.get<QLineEdit>("edtNOPreDate")->text(), QStringLiteral("260331"));
        QCOMPARE(f.get<QLineEdit>("edtNOPreDate")->isEnabled(), dateOn);
        QCOMPARE(f.counter()->text(), counter == Missing ? QString() : counter);
        QCOMPARE(f.preview(), preview);
        QCOMPARE(f.msg(), msg);
    }

    void counterTakesDigitsOnly()
    {
        Fixture f;
        writeNumbering(QString(), QStringLiteral("0"), QStringLiteral("0000001"));
        f.open();
        QLineEdit *e = f.counter();
        // Each of these keys is refused, so the text stays unchanged.
        f.typeInto(e, QStringLiteral("a-. "));
        QCOMPARE(e->text(), QStringLiteral("0000001"));
        f.typeInto(e, QStringLiteral("5"));
        QCOMPARE(e->text(), QStringLiteral("00000015"));
        QCOMPARE(f.preview(), QStringLiteral("00000015"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("0000001"));

        // Pasting letters is refused as typing them is; digits come in.
        QGuiApplication::clipboard()->setText(QStringLiteral("x9"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        // The paste of 'x9' is refused whole, the digit with the letter.
        QCOMPARE(e->text(), QStringLiteral("0000001"));
        QGuiApplication::clipboard()->setText(QStringLiteral("9"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("00000019"));
    }

    void lettersFromSettingsCanBeDeleted()
    {
        Fixture f;
        writeNumbering(QString(), QStringLiteral("0"), QStringLiteral("12ab"));
        f.open();
        QLineEdit *e = f.counter();
        e->setFocus();
        QTest::keyClick(e, Qt::Key_End);
        // The digits-only rule stops typing letters, not removing them: two backspaces take off
        // 'ab', and 12 can then be saved.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("12"));
        f.save();
        QCOMPARE(setting("DeliveryNOBeginNum"), QStringLiteral("12"));
    }

    void previewFollowsSwitchesAndTrims()
    {
        Fixture f;
        writeNumbering(QString(), QStringLiteral("0"), QStringLiteral("0000001"));
        f.open();
        QVERIFY(!f.prefix()->isEnabled());
        f.click(f.chkPrefix());
        QVERIFY(f.prefix()->isEnabled());
        f.typeInto(f.prefix(), QStringLiteral(" SH "));
        // The preview drops the blanks around ' SH '.
        QCOMPARE(f.preview(), QStringLiteral("SH0000001"));
        f.click(f.chkDate());
        // The date sits between prefix and counter: SH, 260331, 0000001.
        QCOMPARE(f.preview(), QStringLiteral("SH2603310000001"));
        f.click(f.chkPrefix());
        QVERIFY(!f.prefix()->isEnabled());
        QCOMPARE(f.preview(), QStringLiteral("2603310000001"));
    }

    void saveWritesKeysAndTellsTheEntryTab()
    {
        Fixture f;
        writeNumbering(QString(), QStringLiteral("0"), QStringLiteral("0000001"));
        f.open();
        QSignalSpy spy(f.form.get(), &TfrmDeliveryNO::deliveryNumberChanged);
        f.click(f.chkPrefix());
        f.typeInto(f.prefix(), QStringLiteral(" SH "));
        f.click(f.chkDate());
        // The counter is replaced with 0100, and its leading zero survives into the saved key and
        // the emitted number.
        f.typeInto(f.counter(), QStringLiteral("0100"), true);
        f.save();
        QCOMPARE(f.msg(), QStringLiteral("提示: 保存成功！"));
        // A successful save adds nothing to the message sink.
        QCOMPARE(f.env.sink.messages.size(), 0);
        QCOMPARE(setting("DeliveryNOPreCustom"), QStringLiteral("SH"));
        QCOMPARE(setting("DeliveryNOPreDate"), QStringLiteral("-1"));
        QCOMPARE(setting("DeliveryNOBeginNum"), QStringLiteral("0100"));
        grabIfAsked(f.form.get(), QStringLiteral("TfrmDeliveryNO-saved"));
        QCOMPARE(spy.count(), 1);
        // The signal carries the full next number: prefix SH, date 260331, counter 0100.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("SH2603310100"));
        // Other settings are kept.
        QCOMPARE(setting("LastLogin"), QStringLiteral("admin"));
    }

    void uncheckedPrefixSavesEmpty()
    {
        Fixture f;
        writeNumbering(QStringLiteral("A"), QStringLiteral("-1"), QStringLiteral("0000001"));
        f.open();
        f.click(f.chkPrefix());
        // Unchecking keeps the text in the edit; only the saved key is emptied.
        QCOMPARE(f.prefix()->text(), QStringLiteral("A"));
        f.save();
        QCOMPARE(setting("DeliveryNOPreCustom"), QString());
        // Hiding and showing again reloads from the settings, so the edit comes back empty and
        // unchecked.
        f.form->hide();
        f.form->show();
        QVERIFY(!f.chkPrefix()->isChecked());
        QCOMPARE(f.prefix()->text(), QString());
    }

    // clang-format off
    void badEntryIsNotSaved_data()
    {
        QTest::addColumn<QString>("prefix");  // typed over the edit
        QTest::addColumn<QString>("counter"); // typed over the edit
        QTest::addColumn<QString>("msg");
        QTest::newRow("empty counter") << "A" << "" << "提示: 起始数不能为空！";
        QTest::newRow("slash in prefix") << "A/B" << "1" << QStringLiteral("提示: 前缀不能包含字符“/”！");
        // Blanks inside the prefix are refused, while those around it are trimmed, as
        // previewFollowsSwitchesAndTrims shows.
        QTest::newRow("blank inside prefix") << "A B" << "1" << QStringLiteral("提示: 前缀不能包含空白！");
        // 21 characters, one over the limit the message names.
        QTest::newRow("prefix too long") << QString(21, QLatin1Char('X')) << "1" << "提示: 前缀最多 20 个字符！";
    }
    // clang-format on
    void badEntryIsNotSaved()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, counter);
        QFETCH(QString, msg);
        Fixture f;
        writeNumbering(QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("0000001"));
        f.open();
        const QByteArray before = configBytes();
        QSignalSpy spy(f.form.get(), &TfrmDeliveryNO::deliveryNumberChanged);
        f.typeInto(f.prefix(), prefix, true);
        f.typeInto(f.counter(), counter, true);
        f.save();
        grabIfAsked(f.form.get(), QStringLiteral("TfrmDeliveryNO-") + QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(f.msg(), msg);
        // Comparing raw bytes proves a refused save writes nothing, not even unchanged keys.
        QCOMPARE(configBytes(), before);
        QCOMPARE(spy.count(), 0);
    }

    void failedWriteIsReported()
    {
        Fixture f;
        writeNumbering(QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("0000001"));
        f.open();
        QSignalSpy spy(f.form.get(), &TfrmDeliveryNO::deliveryNumberChanged);
        // A folder in place of the settings file cannot be rewritten.
        QVERIFY(QFile::remove(AppPaths::configFile()));
        // A folder of the same name makes the write fail; the test expects one warning naming that
        // path and no signal.
        QVERIFY(QDir().mkdir(AppPaths::configFile()));
        f.typeInto(f.counter(), QStringLiteral("2"));
        f.save();
        QCOMPARE(f.msg(), QStringLiteral("提示: 保存失败，无法写入配置文件！"));
        QCOMPARE(f.env.sink.count(MessageSink::Kind::Warning), 1);
        QVERIFY(f.env.sink.lastText().contains(AppPaths::configFile()));
        QCOMPARE(spy.count(), 0);
    }

    void escHidesAndDropsUnsavedEdits()
    {
        Fixture f;
        writeNumbering(QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("0000001"));
        f.open();
        // The QPointer becomes null if the window is deleted, so the check shows Esc only hides
        // it.
        QPointer<TfrmDeliveryNO> alive(f.form.get());
        f.typeInto(f.counter(), QStringLiteral("9"));
        QTest::keyClick(f.counter(), Qt::Key_Escape);
        QVERIFY(!f.form->isVisible());
        QVERIFY(alive);
        // The new window reads the settings again; the counter is still 0000001, so Esc saved
        // nothing of the typed 9.
        f.open();
        QCOMPARE(f.counter()->text(), QStringLiteral("0000001"));
    }
};

KAIDAN_TEST(TestDeliveryNO)
#include "tst_DeliveryNO.moc"

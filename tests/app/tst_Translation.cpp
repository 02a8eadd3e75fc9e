#include "AppPaths.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QWidgetAction>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// Window headers: one include per listed window.
#include "ufrmDatabaseBackup.h"
#include "ufrmDatabaseConnection.h"
#include "ufrmDatabaseRestore.h"
#include "ufrmLogin.h"
#include "ufrmMain.h"
#include "ufrmSetPassword.h"
#include "DeliveryEntryPage.h"
#include "DeliveryHistoryPage.h"
#include "designer/DesignerDocument.h"
#include "designer/ufrmBandEditor.h"
#include "designer/ufrmDesigner.h"
#include "designer/ufrmMemoEditor.h"
#include "designer/ufrmObjectEditor.h"
#include "designer/ufrmPageSetup.h"
#include "ufrmDeliveryNO.h"
#include "ufrmReturnFromNote.h"
#include "ufrmPrintSetting.h"
#include "ufrmCustomer.h"
#include "ufrmImportCustomer.h"
#include "ufrmImportProduct.h"
#include "ufrmProduct.h"
#include "ufrmProductUnit.h"
#include "ufrmRemark.h"
#include "ufrmUser.h"
#include "ufrmAbout.h"
#include "ufrmHelp.h"
#include "ufrmTranslate.h"
#include "ufrmTemplate.h"
#include "ufrmStatDelivery.h"
#include "ufrmStatSale.h"
#include "ufrmReceipt.h"
#include "ufrmOrphanReceipts.h"
#include "ufrmStatement.h"
#include "ufrmSystemSetting.h"

namespace
{

struct WindowFactory {
    const char *name;
    std::function<QWidget *()> make;
};

// Every window of the program, made the way the program makes it (after a
// login as administrator, on a fresh data folder). Adding a window:
//   1. include its header above and add   {"TfrmX", [] { return new TfrmX; }},
//   2. run  KAIDAN_LANG_APPEND=1 build/tests/app/tst_app  which appends the
//      window's missing texts to resources/Data/Language/简体中文.ini,
//   3. review the appended lines and commit them with the window.
const std::vector<WindowFactory> &windows()
{
    static const std::vector<WindowFactory> list = {
        {"TfrmLogin", [] { return new TfrmLogin; }},
        {"TfrmMain", [] { return new TfrmMain; }},
        {"TfrmSetPassword", [] { return new TfrmSetPassword(QStringLiteral("admin")); }},
        {"TfrmDatabaseBackup", [] { return new TfrmDatabaseBackup; }},
        {"TfrmDatabaseRestore", [] { return new TfrmDatabaseRestore; }},
        {"TfrmDatabaseConnection", [] { return new TfrmDatabaseConnection; }},
        {"TfrmDeliveryNO", [] { return new TfrmDeliveryNO; }},
        {"TfrmReturnFromNote", [] { return new TfrmReturnFromNote; }},
        {"TfrmTemplate", [] { return new TfrmTemplate; }},
        {"TfrmDesigner",
         [] {
             return new TfrmDesigner(Designer::DesignerDocument::emptyTemplate(),
                                     AppPaths::templateDir() + QStringLiteral("/新模板.fr3"));
         }},
        {"TfrmMemoEditor", [] { return new Designer::TfrmMemoEditor(Report::MemoView()); }},
        {"TfrmBandEditor",
         [] {
             return new Designer::TfrmBandEditor(Report::Band(Report::BandKind::MasterData),
                                                 {QStringLiteral("Child1")});
         }},
        {"TfrmPageSetup", [] { return new Designer::TfrmPageSetup(Report::Page()); }},
        {"TfrmObjectEditor.picture", [] { return new Designer::TfrmObjectEditor(Report::PictureView()); }},
        {"TfrmObjectEditor.shape", [] { return new Designer::TfrmObjectEditor(Report::ShapeView()); }},
        {"DeliveryEntryPage", [] { return new DeliveryEntryPage; }},
        {"DeliveryHistoryPage", [] { return new DeliveryHistoryPage; }},
        {"TfrmPrintSetting", [] { return new TfrmPrintSetting; }},
        {"TfrmProductUnit", [] { return new TfrmProductUnit; }},
        {"TfrmRemark", [] { return new TfrmRemark; }},
        {"TfrmCustomer", [] { return new TfrmCustomer; }},
        {"TfrmProduct", [] { return new TfrmProduct; }},
        {"TfrmUser", [] { return new TfrmUser; }},
        {"TfrmImportCustomer", [] { return new TfrmImportCustomer; }},
        {"TfrmImportProduct", [] { return new TfrmImportProduct; }},
        {"TfrmTranslate", [] { return new TfrmTranslate; }},
        {"TfrmHelp", [] { return new TfrmHelp; }},
        {"TfrmAbout", [] { return new TfrmAbout; }},
        {"TfrmStatDelivery", [] { return new TfrmStatDelivery; }},
        {"TfrmStatSale", [] { return new TfrmStatSale; }},
        {"TfrmReceipt", [] { return new TfrmReceipt; }},
        {"TfrmStatement", [] { return new TfrmStatement; }},
        {"TfrmOrphanReceipts", [] { return new TfrmOrphanReceipts; }},
        {"TfrmSystemSetting", [] { return new TfrmSystemSetting; }},
    };
    return list;
}

QString shippedFile()
{
    return sourceDir() + QStringLiteral("/resources/Data/Language/简体中文.ini");
}

// Every caption a user can see in the window, found without the language
// walker (which could miss whole branches of the window, as it once missed
// the pages of tab widgets): labels (those over several lines too),
// buttons, the hints of every control, group boxes, tab captions, menu
// items and the program's own list choices anywhere below the window. Left out: status
// labels and controls marked as showing data, the inner parts of editors
// and lists, and other windows.
QStringList visibleCaptions(QWidget *window)
{
    QStringList out;
    auto add = [&out](const QString &text, const QObject *where) {
        if (LanguageHelper::IsTranslatableText(text))
            out << QStringLiteral("%1 [%2]").arg(text.trimmed(), where->objectName());
    };
    auto excluded = [window](const QObject *o) {
        for (const QObject *p = o; p && p != window; p = p->parent()) {
            if (p->property("kaidanNoTranslate").toBool() || p->objectName() == QLatin1String("lblMsg"))
                return true;
            auto *pw = qobject_cast<const QWidget *>(p);
            if (pw && pw->isWindow() && !qobject_cast<const QMenu *>(pw))
                return true;
            if (p != o && (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
                           qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QLineEdit *>(p) ||
                           qobject_cast<const QCalendarWidget *>(p)))
                return true;
        }
        return false;
    };
    add(window->windowTitle(), window);
    for (QObject *o : window->findChildren<QObject *>()) {
        if (excluded(o))
            continue;
        // Hints of any control, except those showing data.
        if (auto *w = qobject_cast<QWidget *>(o);
            w && !qobject_cast<QAbstractButton *>(w) && !w->property("kaidanDataTip").toBool())
            add(w->toolTip(), w);
        // The program's own choices in a list (rights, periods, chart styles).
        if (auto *c = qobject_cast<QComboBox *>(o); c && c->property("kaidanTranslateItems").toBool())
            for (int i = 0; i < c->count(); ++i)
                add(c->itemText(i), c);
        if (auto *l = qobject_cast<QLabel *>(o)) {
            add(l->text(), l);
        } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
            auto *tb = qobject_cast<QToolButton *>(b);
            if (tb && tb->defaultAction())
                continue;
            add(b->text(), b);
            if (qobject_cast<QPushButton *>(b) || tb)
                add(b->toolTip(), b);
        } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
            add(g->title(), g);
        } else if (auto *t = qobject_cast<QTabWidget *>(o)) {
            for (int i = 0; i < t->count(); ++i)
                add(t->tabText(i), t);
        } else if (auto *a = qobject_cast<QAction *>(o)) {
            if (!a->isSeparator() && !qobject_cast<QWidgetAction *>(a) && !a->associatedObjects().isEmpty())
                add(a->text(), a);
        }
    }
    return out;
}

// A language file of that name whose every value is its key marked «…», so
// a text that went through the language file shows it.
bool writeMarkedLanguage(const QString &name)
{
    QList<QPair<QString, QString>> marked;
    for (const auto &kv : IniHelper::ReadSection(LanguageHelper::Section, shippedFile()))
        marked.append({kv.first, QStringLiteral("«") + kv.first + QStringLiteral("»")});
    return IniHelper::WriteIniStrings(LanguageHelper::Section, marked, LanguageHelper::LanguageFile(name));
}

void loginAsAdmin()
{
    GlobalHelper::CurrentUserName = QStringLiteral("admin");
    GlobalHelper::CurrentRealName = QStringLiteral("admin");
    GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
}

} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));
        if (windows().empty())
            qInfo("no windows listed yet");
    }

    // Every translatable text of every window has an entry in the shipped
    // language file, so the custom text window can reword all of them.
    void everyTextHasAKey()
    {
        const bool append = qEnvironmentVariableIsSet("KAIDAN_LANG_APPEND");
        QStringList report;
        for (const WindowFactory &f : windows()) {
            TestEnv env;
            QVERIFY2(env.ok(), qPrintable(env.error()));
            loginAsAdmin();
            std::unique_ptr<QWidget> w(f.make());
            const QStringList missing = LanguageHelper::MissingKeys(w.get(), shippedFile());
            if (missing.isEmpty())
                continue;
            if (append) {
                const int n = LanguageHelper::AppendMissingKeys(missing, shippedFile());
                QVERIFY2(n >= 0, "cannot write the language file");
                qInfo("%s: %d keys appended", f.name, n);
            } else {
                report << QStringLiteral("%1: %2").arg(QString::fromLatin1(f.name),
                                                       missing.join(QStringLiteral(" | ")));
            }
        }
        QVERIFY2(report.isEmpty(),
                 qPrintable(QStringLiteral("texts without a key in 简体中文.ini (run with KAIDAN_LANG_APPEND=1 to add "
                                           "them):\n") +
                            report.join(QLatin1Char('\n'))));
    }

    // Every window translates itself when created: with a language file that
    // marks each value, every listed text shows marked, and so does every
    // caption found without the language walker, anywhere in the window:
    // each is reached by the translation and has its entry in the shipped file.
    void everyWindowTranslatesItself()
    {
        for (const WindowFactory &f : windows()) {
            TestEnv env;
            QVERIFY2(env.ok(), qPrintable(env.error()));
            loginAsAdmin();
            const QString name = QStringLiteral("Marked");
            QVERIFY(writeMarkedLanguage(name));
            QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), name));
            LanguageHelper::InitCurrentLanguage();
            std::unique_ptr<QWidget> w(f.make());
            QStringList untranslated;
            for (const LanguageHelper::TextItem &t : LanguageHelper::CollectTexts(w.get())) {
                if (!t.current.startsWith(QStringLiteral("«")))
                    untranslated << t.key;
            }
            QStringList unmarked;
            for (const QString &caption : visibleCaptions(w.get()))
                if (!caption.startsWith(QStringLiteral("«")))
                    unmarked << caption;
            GlobalHelper::CurrentLanguage = LanguageHelper::DefaultLanguage;
            QVERIFY2(untranslated.isEmpty(),
                     qPrintable(QString::fromLatin1(f.name) + QStringLiteral(" shows untranslated: ") +
                                untranslated.join(QStringLiteral(" | "))));
            QVERIFY2(unmarked.isEmpty(), qPrintable(QString::fromLatin1(f.name) + QStringLiteral(" shows unmarked: ") +
                                                    unmarked.join(QStringLiteral(" | "))));
        }
    }

    // A window already open follows a switch of language at once, and back.
    void everyWindowFollowsASwitch()
    {
        for (const WindowFactory &f : windows()) {
            TestEnv env;
            QVERIFY2(env.ok(), qPrintable(env.error()));
            loginAsAdmin();
            LanguageHelper::InitCurrentLanguage();
            QVERIFY(writeMarkedLanguage(QStringLiteral("Marked")));
            std::unique_ptr<QWidget> w(f.make());
            QVERIFY(LanguageHelper::SwitchLanguage(QStringLiteral("Marked")));
            QStringList stale;
            for (const LanguageHelper::TextItem &t : LanguageHelper::CollectTexts(w.get()))
                if (!t.current.startsWith(QStringLiteral("«")))
                    stale << t.key;
            QVERIFY(LanguageHelper::SwitchLanguage(LanguageHelper::DefaultLanguage));
            QStringList kept;
            for (const LanguageHelper::TextItem &t : LanguageHelper::CollectTexts(w.get()))
                if (t.current.startsWith(QStringLiteral("«")))
                    kept << t.key;
            QVERIFY2(stale.isEmpty(),
                     qPrintable(QString::fromLatin1(f.name) + QStringLiteral(" keeps after a switch: ") +
                                stale.join(QStringLiteral(" | "))));
            QVERIFY2(kept.isEmpty(),
                     qPrintable(QString::fromLatin1(f.name) + QStringLiteral(" keeps after switching back: ") +
                                kept.join(QStringLiteral(" | "))));
        }
    }

    // Texts a list window makes as it runs (its count caption, the status
    // line's resting word, the search hint) read in the language in use
    // from the start and follow a switch.
    void runtimeTextsFollowTheLanguage()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        loginAsAdmin();
        LanguageHelper::InitCurrentLanguage();
        QVERIFY(writeMarkedLanguage(QStringLiteral("Marked")));
        TfrmProduct w;
        w.show();
        auto *list = w.findChild<QGroupBox *>(QStringLiteral("gbList"));
        auto *status = w.findChild<QLabel *>(QStringLiteral("lblMsg"));
        auto *search = w.findChild<QLineEdit *>(QStringLiteral("edtSearch"));
        QVERIFY(list && status && search);
        QCOMPARE(list->title(), QStringLiteral("产品总数: 0"));
        QVERIFY(LanguageHelper::SwitchLanguage(QStringLiteral("Marked")));
        QCOMPARE(list->title(), QStringLiteral("«产品总数:» 0"));
        QCOMPARE(status->text(), QStringLiteral("«提示»"));
        QVERIFY(search->placeholderText().startsWith(QStringLiteral("«")));
        TfrmRemark opened; // made while the marked language is in use
        QCOMPARE(opened.findChild<QLabel *>(QStringLiteral("lblMsg"))->text(), QStringLiteral("«提示»"));
        QVERIFY(LanguageHelper::SwitchLanguage(LanguageHelper::DefaultLanguage));
        QCOMPARE(list->title(), QStringLiteral("产品总数: 0"));
        QCOMPARE(status->text(), QStringLiteral("提示"));
    }

    // The shipped English file names every window.
    void everyWindowTitleInEnglish()
    {
        const QString english = sourceDir() + QStringLiteral("/resources/Data/Language/English.ini");
        QSet<QString> keys;
        for (const auto &kv : IniHelper::ReadSection(LanguageHelper::Section, english))
            keys.insert(kv.first.toCaseFolded());
        QStringList missing;
        for (const WindowFactory &f : windows()) {
            TestEnv env;
            QVERIFY2(env.ok(), qPrintable(env.error()));
            loginAsAdmin();
            std::unique_ptr<QWidget> w(f.make());
            for (const LanguageHelper::TextItem &t : LanguageHelper::CollectTexts(w.get()))
                if (t.kind == QLatin1String("caption") && !keys.contains(t.key.toCaseFolded()))
                    missing << QStringLiteral("%1: %2").arg(QString::fromLatin1(f.name), t.key);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("window titles without an entry in English.ini:\n") +
                                               missing.join(QLatin1Char('\n'))));
    }

    // Whoever reads the program in English meets no Chinese caption: every
    // entry of the shipped Chinese file has an English wording.
    void englishWordsEveryEntry()
    {
        QHash<QString, QString> english;
        for (const auto &kv : IniHelper::ReadSection(
                 LanguageHelper::Section, sourceDir() + QStringLiteral("/resources/Data/Language/English.ini")))
            english.insert(kv.first.toCaseFolded(), kv.second.trimmed());
        QStringList missing;
        for (const auto &kv : IniHelper::ReadSection(LanguageHelper::Section, shippedFile()))
            if (english.value(kv.first.toCaseFolded()).isEmpty())
                missing << kv.first;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("entries without English wording:\n") +
                                               missing.join(QLatin1Char('\n'))));
    }
};

KAIDAN_TEST(TestTranslation)
#include "tst_Translation.moc"

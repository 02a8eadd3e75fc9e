#include "PageTabs.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

namespace
{
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

// The history tab's caption carries the note count and changes with every
// stored note: the page in front must not be laid out and painted again.
class TestPageTabs : public QObject
{
    Q_OBJECT
private slots:
    void captionChangePaintsOnlyTheBar_data()
    {
        QTest::addColumn<bool>("corner");
        QTest::newRow("plain") << false;
        QTest::newRow("with a corner widget") << true;
    }
    void captionChangePaintsOnlyTheBar()
    {
        QFETCH(bool, corner);
        PageTabs tabs;
        auto *page = new QWidget;
        auto *field = new QLineEdit(QStringLiteral("宁波市五金商行"), page);
        (new QVBoxLayout(page))->addWidget(field);
        tabs.addTab(page, QStringLiteral("【送货单编辑】"));
        tabs.addTab(new QWidget, QStringLiteral("【送货单记录：100】"));
        if (corner)
            tabs.setCornerWidget(new QLabel(QStringLiteral("当前用户：admin")), Qt::TopRightCorner);
        tabs.resize(700, 400);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QCoreApplication::processEvents();

        PaintCount pagePaints, barPaints;
        field->installEventFilter(&pagePaints);
        tabs.tabBar()->installEventFilter(&barPaints);
        tabs.setTabCaption(1, QStringLiteral("【送货单记录：101】"));
        QTRY_VERIFY(barPaints.paints > 0);
        QCoreApplication::processEvents();
        QCOMPARE(pagePaints.paints, 0);
        QCOMPARE(tabs.tabText(1), QStringLiteral("【送货单记录：101】"));

        // A caption that widens the bar still lays the tabs out anew.
        tabs.setTabCaption(1, QStringLiteral("【送货单记录：1000000000】"));
        QTRY_COMPARE(tabs.tabBar()->size(), tabs.tabBar()->sizeHint());
        QVERIFY(page->isVisible());
    }
};

KAIDAN_TEST(TestPageTabs)
#include "tst_PageTabs.moc"

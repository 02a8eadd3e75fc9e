/*
 * Takes pictures of both statistics windows for looking at by eye and checks nothing about their
 * content; without KAIDAN_SCREENSHOTS the test is skipped. It fills a fresh environment with sixty
 * generated notes, two a day, from a fixed-seed generator, so every run draws the same pictures.
 * Both windows are shown and run with the customer and creator conditions cleared, a note is
 * clicked in the delivery window so its lines show, and then both are switched through every style
 * and saved as one PNG per window and style.
 */
#include "ListGrid.h"
#include "StatChart.h"
#include "StatFixture.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmStatDelivery.h"
#include "ufrmStatSale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

// Pictures of both windows in every display style over a month of a small
// shop's notes, for looking at them: KAIDAN_SCREENSHOTS=<folder> turns it on.
class TestStatScreens : public QObject
{
    Q_OBJECT
private slots:
    void grabEveryStyle()
    {
        // Empty when unset, so ordinary runs skip at once.
        const QString out = qEnvironmentVariable("KAIDAN_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("set KAIDAN_SCREENSHOTS to a folder to take the pictures");
        QDir().mkpath(out);
        // Set before any window exists, so every picture is drawn in this font.
        QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));
        TestEnv env;
        QVERIFY(env.ok());
        const QStringList products{"不锈钢螺丝 M4*10", "镀锌水管 DN20",  "铜球阀 4分",    "PVC弯头 DN25",
                                   "铝合金角钢 3*40",  "尼龙扎带 100mm", "碳钢法兰 DN50", "黄铜合页 3寸",
                                   "膨胀螺栓 M8*80",   "铸铁三通 1寸",   "PPR软管 6分",   "不锈钢垫片 M6",
                                   "镀锌钢板 2.5mm",   "铜铆钉 5*50",    "PVC阀门 DN15",  "碳钢螺母 M8"};
        const QStringList units{"个", "米", "只", "箱", "根", "包", "件", "套", "公斤", "卷"};
        const QStringList customers{"杭州市宁波五金商行", "温州建材贸易", "嘉兴水暖机电", "湖州装饰工贸"};
        QString error;
        unsigned seed = 7;
        // A linear congruential generator with a fixed seed; the shift drops the low bits, which
        // repeat after only a few steps in this kind of generator.
        auto rnd = [&seed](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < 60; ++i) {
            QStringList lines;
            const int count = 1 + int(rnd(6));
            for (int l = 0; l < count; ++l) {
                const int p = int(rnd(unsigned(products.size())));
                // Each line is "product|unit|quantity|price": a quantity from 1 to 40, and a price
                // whose whole part and two-digit cents follow from the product index.
                lines << QStringLiteral("%1|%2|%3|%4.%5")
                             .arg(products[p], units[p % units.size()])
                             .arg(1 + rnd(40))
                             .arg(1 + (p * 37) % 300)
                             .arg(p * 7 % 100, 2, 10, QLatin1Char('0'));
            }
            // i / 2 puts two notes on each day from the 1st to the 30th, between 8:00 and 17:59.
            const QDateTime when(QDate(2026, 3, 1 + i / 2), QTime(8 + int(rnd(10)), int(rnd(60))));
            QVERIFY2(StatFixture::addNote(QStringLiteral("XS%1").arg(20260300 + i), when,
                                          customers[int(rnd(unsigned(customers.size())))],
                                          i % 3 ? QStringLiteral("admin") : QStringLiteral("李会计"), lines, &error),
                     qPrintable(error));
        }
        TfrmStatDelivery del;
        TfrmStatSale sale;
        for (QWidget *w : {static_cast<QWidget *>(&del), static_cast<QWidget *>(&sale)}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // Clearing customer and creator leaves only the date condition, so the whole period's
            // notes are in the pictures.
            w->findChild<QCheckBox *>("chkDeliveryNO")->setChecked(false);
            w->findChild<QCheckBox *>("chkCustomerName")->setChecked(false);
            w->findChild<QCheckBox *>("chkCreateRealName")->setChecked(false);
            w->findChild<QPushButton *>("btnStat")->click();
        }
        auto *main = del.findChild<ListGrid *>("sgMain");
        // Clicks the third note so the delivery window's line pane is filled in its pictures.
        QTest::mouseClick(main->viewport(), Qt::LeftButton, {}, main->visualRect(main->model()->index(2, 1)).center());
        // Both style boxes hold the same styles by index, so one index gives matching pictures of
        // the two windows.
        for (int s = 0; s < StatChart::StyleCount; ++s) {
            del.findChild<QComboBox *>("cbbShowStyle")->setCurrentIndex(s);
            sale.findChild<QComboBox *>("cbShowStyle")->setCurrentIndex(s);
            QVERIFY(del.grab().save(QStringLiteral("%1/delivery-%2.png").arg(out).arg(s)));
            QVERIFY(sale.grab().save(QStringLiteral("%1/sale-%2.png").arg(out).arg(s)));
        }
        del.findChild<QComboBox *>("cbbShowStyle")->setCurrentIndex(0);
    }
};

KAIDAN_TEST(TestStatScreens)
#include "tst_StatScreens.moc"

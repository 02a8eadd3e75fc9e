#include "Looks.h"
#include "TestRunner.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{

double luminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

// Contrast of a control's text against its face, from a grab: the face is
// the commonest colour inside the border, the text the pixel farthest from it.
double textContrast(QWidget *w)
{
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inner = img.rect().adjusted(4, 4, -4, -4);
    std::map<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[img.pixel(x, y)];
    const QRgb face =
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    const double lf = luminance(face);
    double best = 1.0;
    for (const auto &[rgb, n] : counts) {
        const double l = luminance(rgb);
        best = std::max(best, (std::max(l, lf) + 0.05) / (std::min(l, lf) + 0.05));
    }
    return best;
}

// Contrast of what a text adds to a control against the face it is drawn
// on: the same control grabbed with and without the text, the face the
// commonest colour of the bare one, the text the changed pixel farthest from it.
double addedTextContrast(const QImage &withText, const QImage &without)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < without.height(); ++y)
        for (int x = 0; x < without.width(); ++x)
            ++counts[without.pixel(x, y)];
    const QRgb face =
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    const double lf = luminance(face);
    double best = 1.0;
    for (int y = 0; y < withText.height() && y < without.height(); ++y)
        for (int x = 0; x < withText.width() && x < without.width(); ++x)
            if (withText.pixel(x, y) != without.pixel(x, y)) {
                const double l = luminance(withText.pixel(x, y));
                best = std::max(best, (std::max(l, lf) + 0.05) / (std::min(l, lf) + 0.05));
            }
    return best;
}

QImage grabbed(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestLooksContrast : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { Looks::apply(false, QString()); }

    // Under every look a disabled button (修改 before a row is chosen) reads
    // clearly fainter than an enabled one beside it, and stays legible.
    void disabledLooksDisabled_data()
    {
        QTest::addColumn<QString>("look");
        for (const QString &look : Looks::names())
            QTest::newRow(qPrintable(look)) << look;
    }
    void disabledLooksDisabled()
    {
        QFETCH(QString, look);
        Looks::apply(true, look);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *on = new QPushButton(QStringLiteral("清空"));
        auto *off = new QPushButton(QStringLiteral("修改"));
        off->setEnabled(false);
        row->addWidget(on);
        row->addWidget(off);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double enabled = textContrast(on);
        const double disabled = textContrast(off);
        QVERIFY2(disabled < enabled * 0.6,
                 qPrintable(QStringLiteral("enabled %1, disabled %2").arg(enabled).arg(disabled)));
        QVERIFY2(disabled > 1.5, qPrintable(QStringLiteral("disabled text unreadable: %1").arg(disabled)));

        // An empty field that cannot be typed into does not look like one that can.
        auto *field = new QLineEdit;
        auto *closed = new QLineEdit;
        closed->setEnabled(false);
        row->addWidget(field);
        row->addWidget(closed);
        QCoreApplication::processEvents();
        const QImage a = field->grab().toImage(), b = closed->grab().toImage();
        const QColor inside = a.pixelColor(a.width() / 2, a.height() / 2);
        const QColor closedInside = b.pixelColor(b.width() / 2, b.height() / 2);
        QVERIFY2(inside != closedInside, qPrintable(inside.name()));
    }

    // Under every look a group box's title and the hint in a field that
    // cannot be typed into (客户信息 while nothing is chosen) stand out from
    // what they are drawn on.
    void titlesAndHintsRead_data() { disabledLooksDisabled_data(); }
    void titlesAndHintsRead()
    {
        QFETCH(QString, look);
        Looks::apply(true, look);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *titled = new QGroupBox(QStringLiteral("客户信息"));
        auto *bare = new QGroupBox;
        auto *hinted = new QLineEdit;
        hinted->setPlaceholderText(QStringLiteral("输入名称搜索"));
        auto *plain = new QLineEdit;
        for (QLineEdit *e : {hinted, plain})
            e->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{titled, bare, hinted, plain}) {
            w->setFixedSize(160, 60);
            row->addWidget(w);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double title = addedTextContrast(grabbed(titled), grabbed(bare));
        const double hint = addedTextContrast(grabbed(hinted), grabbed(plain));
        QVERIFY2(title > 3.0, qPrintable(QStringLiteral("group title contrast %1").arg(title)));
        QVERIFY2(hint > 1.8, qPrintable(QStringLiteral("disabled hint contrast %1").arg(hint)));
    }
};

KAIDAN_TEST(TestLooksContrast)
#include "tst_LooksContrast.moc"

/*
 * Keeps a fixed set of named colour looks, each a row of 13 colours, and turns the chosen one into
 * an application palette and style sheet on the Fusion style. apply records the name and the
 * on/off flag that activeName and isActive return, then sets the palette and sheet. When the look
 * is off or its name matches no row, apply clears the sheet and restores the style's standard
 * palette. names and has read the same table.
 */
#include "Looks.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace Looks
{

namespace
{

struct Look {
    const char *name;
    // window, windowText, base, alternateBase, text, button, buttonText,
    // highlight, highlightedText, bar top, bar bottom, bar text, border
    const char *colors[13];
};

// names() lists these in this order; a name is found only by an exact, case-sensitive match on the
// first field.
const Look kLooks[] = {
    {"Cold",
     {"#e4ebf1", "#1d2a35", "#f7fafc", "#eaf0f5", "#1d2a35", "#d3dee7", "#1d2a35", "#4a7fa7", "#ffffff", "#b9cbd9",
      "#93adc2", "#15222d", "#8aa3b8"}},
    {"Emerald",
     {"#e1f0e8", "#123524", "#f7fcf9", "#e8f4ee", "#123524", "#c9e6d6", "#123524", "#1f8a5b", "#ffffff", "#34a874",
      "#1b7a4e", "#ffffff", "#5fae8a"}},
    {"Notes Leather",
     {"#d8c4a8", "#3a2414", "#f7efe3", "#efe3d2", "#3a2414", "#c9ad88", "#3a2414", "#7b4a26", "#ffffff", "#8f5f38",
      "#5a3620", "#fbefdd", "#8c6a4a"}},
    {"Notes Sport",
     {"#dfe4ea", "#1b2631", "#ffffff", "#edf1f5", "#1b2631", "#cfd7e0", "#1b2631", "#e67e22", "#ffffff", "#34495e",
      "#1b2631", "#ffffff", "#7f8c99"}},
    {"Notes Wood",
     {"#ecdcc0", "#3b2a16", "#fffaf1", "#f5ead6", "#3b2a16", "#dcc39b", "#3b2a16", "#a0622d", "#ffffff", "#c49559",
      "#956a34", "#fffaf1", "#b08a5a"}},
    {"Sapphire",
     {"#1f2a44", "#e8eefc", "#27355a", "#2e3e66", "#e8eefc", "#2f4170", "#e8eefc", "#3d7be0", "#ffffff", "#2f4f9a",
      "#1a2a55", "#ffffff", "#4a5f94"}},
    {"The Frog",
     {"#eef6d8", "#24380c", "#fbfef2", "#f2f9e1", "#24380c", "#d5e9a8", "#24380c", "#4e8a12", "#ffffff", "#8cc63f",
      "#5a8f1c", "#ffffff", "#8fb35a"}},
    {"Ubuntu",
     {"#f2f1f0", "#3c3c3c", "#ffffff", "#f6f5f4", "#3c3c3c", "#e3e1de", "#3c3c3c", "#e95420", "#ffffff", "#5e2750",
      "#2c001e", "#ffffff", "#a59f99"}},
    {"Vista",
     {"#f0f4f9", "#1e2b3a", "#ffffff", "#f3f7fc", "#1e2b3a", "#e3edf8", "#1e2b3a", "#3399ff", "#ffffff", "#eef5fd",
      "#c6dbf2", "#1e2b3a", "#9dbbdc"}},
    {"Wood",
     {"#5a3e2b", "#f5e9d9", "#f6ead8", "#eddcc4", "#2f1d10", "#7a573d", "#f5e9d9", "#c98b4b", "#ffffff", "#6b4a32",
      "#3b2619", "#f5e9d9", "#8a6a50"}},
};

// Set by apply from internalName of the name given, whether or not that name matched a look.
QString g_active;
// Holds the flag as apply got it, even when no look was found.
bool g_on = false;

const Look *find(const QString &name)
{
    for (const Look &l : kLooks)
        if (name == QLatin1String(l.name))
            return &l;
    return nullptr;
}

// A disabled text: part of the way from the text colour to its background,
// so it reads as greyed out on light and dark looks alike.
QColor faded(const QColor &text, const QColor &background)
{
    // The result keeps 45% of the text colour: black text on a white background gives 0 * 0.45 + 1
    // * 0.55 = 0.55 per channel, a middle grey.
    constexpr double keep = 0.45;
    return QColor::fromRgbF(float(text.redF() * keep + background.redF() * (1 - keep)),
                            float(text.greenF() * keep + background.greenF() * (1 - keep)),
                            float(text.blueF() * keep + background.blueF() * (1 - keep)));
}

QPalette paletteOf(const Look &l)
{
    // Each table entry is a #rrggbb string read by QColor.
    auto c = [&](int i) { return QColor(QLatin1String(l.colors[i])); };
    QPalette p;
    p.setColor(QPalette::Window, c(0));
    p.setColor(QPalette::WindowText, c(1));
    p.setColor(QPalette::Base, c(2));
    p.setColor(QPalette::AlternateBase, c(3));
    p.setColor(QPalette::Text, c(4));
    p.setColor(QPalette::Button, c(5));
    p.setColor(QPalette::ButtonText, c(6));
    p.setColor(QPalette::Highlight, c(7));
    p.setColor(QPalette::HighlightedText, c(8));
    // Tooltips take the field colours, and placeholders a lighter form of the field text.
    p.setColor(QPalette::ToolTipBase, c(2));
    p.setColor(QPalette::ToolTipText, c(4));
    p.setColor(QPalette::PlaceholderText, c(4).lighter(160));
    p.setColor(QPalette::Link, c(7));
    // Bevel shades come from the button colour for the light side and from the border colour for
    // the dark side.
    p.setColor(QPalette::Light, c(5).lighter(130));
    p.setColor(QPalette::Midlight, c(5).lighter(115));
    p.setColor(QPalette::Mid, c(12));
    p.setColor(QPalette::Dark, c(12).darker(130));
    p.setColor(QPalette::Shadow, c(12).darker(200));
    p.setColor(QPalette::Disabled, QPalette::WindowText, faded(c(1), c(0)));
    // A disabled field takes the window's colour (below), so its text and
    // its placeholder fade the window's text colour: on a dark look (Wood)
    // the dark field text would vanish into the dark window colour.
    p.setColor(QPalette::Disabled, QPalette::Text, faded(c(1), c(0)));
    // Disabled button text fades towards the button colour it sits on.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, faded(c(6), c(5)));
    // An empty disabled field otherwise shows the same white box as one that
    // takes typing: it takes the window's colour instead.
    p.setColor(QPalette::Disabled, QPalette::Base, c(0));
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, faded(c(1), c(0)));
    return p;
}

QString sheetOf(const Look &l)
{
    auto c = [&](int i) { return QLatin1String(l.colors[i]); };
    // The first arg call fills %1 to %8 in order: bar top, bar bottom, bar text, border,
    // highlight, highlighted text, button, button text. The second call fills what is left, %9 to
    // %13: the button colour 12% lighter for the gradient top, disabled button text, disabled
    // border, window text for group titles, and that text faded for disabled titles.
    return QStringLiteral(
               "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
               " color: %3; border-bottom: 1px solid %4; padding: 2px; }"
               "QMenuBar::item { background: transparent; padding: 5px 9px; border-radius: 3px; }"
               "QMenuBar::item:selected { background: rgba(255,255,255,60); }"
               "QMenuBar::item:pressed { background: %5; color: %6; }"
               "QToolButton#tlbr1Items0 { border: 1px solid %4; border-radius: 3px; padding: 2px 8px; }"
               "QToolButton#tlbr1Items0:hover { border-color: %5; }"
               "QTabWidget::pane { border: 1px solid %4; top: -1px; }"
               "QTabBar::tab { padding: 6px 18px; border: 1px solid %4; border-bottom: none;"
               " border-top-left-radius: 4px; border-top-right-radius: 4px; margin-right: 2px;"
               " background: %7; color: %8; }"
               "QTabBar::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
               " color: %3; }"
               "QPushButton { border: 1px solid %4; border-radius: 4px; padding: 5px 14px;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %9, stop:1 %7); color: %8; }"
               "QPushButton:hover { border-color: %5; }"
               "QPushButton:pressed { background: %7; }"
               "QPushButton:default { border: 2px solid %5; }"
               "QPushButton:disabled { background: %7; color: %10; border-color: %11; }"
               "QToolButton:disabled { color: %10; }"
               "QGroupBox { border: 1px solid %4; border-radius: 4px; margin-top: 10px; }"
               // Fusion writes group titles in the field text colour, dark on
               // the dark window of Wood; the window's own text colour reads on it.
               "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: %12; }"
               "QGroupBox::title:disabled { color: %13; }")
        .arg(c(9), c(10), c(11), c(12), c(7), c(8), c(5), c(6))
        .arg(QColor(c(5)).lighter(112).name(), faded(QColor(c(6)), QColor(c(5))).name(),
             faded(QColor(c(12)), QColor(c(5))).name(), c(1), faded(QColor(c(1)), QColor(c(0))).name());
}

void ensureFusion()
{
    // A style already named fusion, in any letter case, is kept, so repeated calls create no new
    // style object.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace

QStringList names()
{
    // Table order, not sorted.
    QStringList out;
    for (const Look &l : kLooks)
        out << QLatin1String(l.name);
    return out;
}

bool has(const QString &name)
{
    return find(name) != nullptr;
}

void apply(bool active, const QString &name)
{
    // Both values are stored before the QApplication check, so activeName and isActive answer even
    // when the running application is not a QApplication and nothing is painted.
    g_on = active;
    g_active = internalName(name);
    ensureFusion();
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const Look *look = active ? find(name) : nullptr;
    // When the look is off or unknown, the sheet is emptied and the palette returns to the
    // standard one of the current style, Fusion after ensureFusion.
    if (!look) {
        app->setStyleSheet(QString());
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    QApplication::setPalette(paletteOf(*look));
    app->setStyleSheet(sheetOf(*look));
}

QString activeName()
{
    return g_active;
}
bool isActive()
{
    return g_on;
}

} // namespace Looks

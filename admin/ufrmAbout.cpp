/*
 * Builds the "关于" window: a bold program name above a form of four read-only values (version,
 * build date, data folder, database file with its size) and buttons to open the data folder or
 * close. The constructor lays out the widgets, then calls FormShow to fill the values. FormShow
 * reads the version macro, the compile date, AppPaths and Database. sizeText turns the database
 * file's byte count into the readable size shown in brackets.
 */
#include "ufrmAbout.h"

#include "AppPaths.h"
#include "Database.h"
#include "DesktopOpen.h"
#include "LanguageHelper.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// A value the program fills in: selectable, never reworded.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    // Marked so that LanguageHelper::TranslateForm leaves the filled-in paths and numbers as they
    // are.
    LanguageHelper::SetNoTranslate(l);
    return l;
}
} // namespace

TfrmAbout::TfrmAbout(QWidget *parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setAccessibleName(windowTitle());

    auto *name = MakeLabel(this, "lblProgram", QStringLiteral("砚溪开单宝"));
    QFont big = name->font();
    // Half again the inherited point size, so the name stands out above the form.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    name->setFont(big);
    m_version = valueLabel("lblVersionValue", this);
    m_built = valueLabel("lblBuiltValue", this);
    m_dataDir = valueLabel("lblDataDirValue", this);
    m_database = valueLabel("lblDatabaseValue", this);
    auto *open = MakeButton(this, "btnOpenDataFolder", QStringLiteral("打开数据目录"));
    auto *close = MakeButton(this, "btnClose", QStringLiteral("关闭"));

    auto *form = new QFormLayout;
    form->addRow(MakeLabel(this, "lblVersion", QStringLiteral("版本")), m_version);
    form->addRow(MakeLabel(this, "lblBuilt", QStringLiteral("编译日期")), m_built);
    form->addRow(MakeLabel(this, "lblDataDir", QStringLiteral("数据目录")), m_dataDir);
    form->addRow(MakeLabel(this, "lblDatabase", QStringLiteral("数据库文件")), m_database);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(open);
    buttons->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(name);
    lay->addLayout(form);
    lay->addStretch(1);
    lay->addLayout(buttons);
    resize(560, 300);

    // The lambda captures nothing; it passes DesktopOpen the data folder and the text about a
    // missing folder.
    connect(open, &QPushButton::clicked, this,
            [] { DesktopOpen::openFolder({AppPaths::dataDir()}, QStringLiteral("数据目录不存在！")); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    setDefaultButton(close);
    // The values are filled before TranslateForm runs; the value labels are excluded from
    // translation, so only the captions change.
    FormShow();
    LanguageHelper::TranslateForm(this);
}

QString TfrmAbout::sizeText(qint64 bytes)
{
    // Each unit is used below 1024 of the next one, so 1023 gives "1023 B" and 1024 gives "1.0
    // KB". KB has one decimal and MB or GB have two: 12800 bytes gives "12.5 KB" and 3565158 gives
    // "3.40 MB".
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    if (bytes < 1024LL * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 2);
    return QStringLiteral("%1 GB").arg(double(bytes) / (1024.0 * 1024.0 * 1024.0), 0, 'f', 2);
}

void TfrmAbout::FormShow()
{
    m_version->setText(QStringLiteral(KAIDAN_VERSION));
    // __DATE__ pads a one-digit day with a space; simplified() collapses that so "MMM d yyyy"
    // matches. The C locale makes the English month abbreviation parse whatever the user's locale
    // is. If parsing fails, the raw macro text is shown.
    const QDate built = QLocale::c().toDate(QStringLiteral(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    m_built->setText(built.isValid() ? built.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral(__DATE__));
    m_dataDir->setText(QDir::toNativeSeparators(AppPaths::dataDir()));
    // When Database reports no path, the file AppPaths expects is shown instead. A file that does
    // not exist gets "-" in place of a size.
    const QString db = Database::path().isEmpty() ? AppPaths::databaseFile() : Database::path();
    const QFileInfo fi(db);
    m_database->setText(QDir::toNativeSeparators(db) + QStringLiteral("  (") +
                        (fi.exists() ? sizeText(fi.size()) : QStringLiteral("-")) + QLatin1Char(')'));
}

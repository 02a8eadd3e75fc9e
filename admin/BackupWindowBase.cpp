/*
 * Builds the window frame shared by the backup and restore dialogs and wires its buttons;
 * subclasses supply the chooser and the action through the two pure virtual handlers. The
 * constructor lays out an intro panel, a path row (label, edit, folder button), a stretching
 * status label and a right-aligned row of open, action and close buttons. Messages reach the
 * status label through showStatus, in the form stamped builds. The open button opens the
 * configured backup folder or the fallback folder.
 */
#include "BackupWindowBase.h"

#include "ADOHelper.h"
#include "BackupStore.h"
#include "DesktopOpen.h"
#include "Clock.h"
#include "GlobalHelper.h"
#include "LanguageHelper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// A small drawn folder, the picture of the chooser button.
QIcon folderIcon()
{
    // Drawn at 48×48 while the button shows it at 24×24; the path traces the back panel with its
    // tab (the step from 18 to 22), and the rounded rectangle drawn after it is the front flap,
    // shaded top to bottom.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.moveTo(4, 12);
    back.lineTo(18, 12);
    back.lineTo(22, 16);
    back.lineTo(44, 16);
    back.lineTo(44, 40);
    back.lineTo(4, 40);
    back.closeSubpath();
    p.setPen(QPen(QColor(0x9a, 0x6b, 0x12), 2));
    p.setBrush(QColor(0xe8, 0xb3, 0x3c));
    p.drawPath(back);
    QLinearGradient g(0, 20, 0, 40);
    g.setColorAt(0, QColor(0xff, 0xdc, 0x7a));
    g.setColorAt(1, QColor(0xf2, 0xbd, 0x45));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 21, 40, 19), 2, 2);
    return QIcon(pm);
}

QString plain(QString text)
{
    // Turns "\r\n" and lone "\r" line ends into "\n"; the pair is replaced first, otherwise each
    // "\r\n" would become two line breaks.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

BackupWindowBase::BackupWindowBase(const QString &caption, const QString &intro, const QString &pathCaption,
                                   const QString &actionName, const QString &actionText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(caption);
    setModal(false);

    m_lbl1 = new QLabel(plain(intro), this);
    m_lbl1->setObjectName(QStringLiteral("lbl1"));
    m_lbl1->setWordWrap(true);
    m_lbl1->setFrameShape(QFrame::StyledPanel);
    m_lbl1->setMargin(8);

    m_lbl2 = new QLabel(pathCaption, this);
    m_lbl2->setObjectName(QStringLiteral("lbl2"));
    m_edtPath = new QLineEdit(this);
    m_edtPath->setObjectName(QStringLiteral("edtPath"));
    m_edtPath->setAccessibleName(pathCaption);
    m_lbl2->setBuddy(m_edtPath);
    m_imgSelect = new QToolButton(this);
    m_imgSelect->setObjectName(QStringLiteral("imgSelect"));
    m_imgSelect->setIcon(folderIcon());
    m_imgSelect->setIconSize(QSize(24, 24));
    m_imgSelect->setAutoRaise(true);
    m_imgSelect->setCursor(Qt::PointingHandCursor);
    m_imgSelect->setToolTip(QStringLiteral("选择图片"));
    m_imgSelect->setAccessibleName(QStringLiteral("选择图片"));

    m_lblMsg = new QLabel(QStringLiteral("提示"), this);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setWordWrap(true);
    m_lblMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblMsg->setAccessibleName(QStringLiteral("提示"));
    LanguageHelper::SetNoTranslate(m_lblMsg);

    m_btnOpen = new QPushButton(QStringLiteral("打开备份目录"), this);
    m_btnOpen->setObjectName(QStringLiteral("btnOpen"));
    m_btnAction = new QPushButton(actionText, this);
    // The object name comes from the caller, so each subclass's action button carries its own
    // name.
    m_btnAction->setObjectName(actionName);
    m_btnAction->setDefault(true);
    m_btnClose = new QPushButton(QStringLiteral("退出"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {m_btnOpen, m_btnAction, m_btnClose}) {
        b->setAccessibleName(b->text());
        b->setMinimumWidth(96);
    }
    // Set here rather than from the argument, so the accessible name is the normalised intro text.
    m_lbl1->setAccessibleName(m_lbl1->text());
    m_lbl2->setAccessibleName(pathCaption);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_lbl2);
    pathRow->addWidget(m_edtPath, 1);
    pathRow->addWidget(m_imgSelect);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOpen);
    buttons->addWidget(m_btnAction);
    buttons->addWidget(m_btnClose);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 12);
    root->setSpacing(10);
    root->addWidget(m_lbl1);
    root->addLayout(pathRow);
    // Stretch 1: any extra height goes to the status label, which wraps long messages.
    root->addWidget(m_lblMsg, 1);
    root->addLayout(buttons);

    // The pure virtual handlers are reached through lambdas, so each call is dispatched at click
    // time, when the subclass override exists; btnOpenClick is non-virtual and is connected
    // directly.
    connect(m_imgSelect, &QToolButton::clicked, this, [this] { imgSelectClick(); });
    connect(m_btnAction, &QPushButton::clicked, this, [this] { actionClick(); });
    connect(m_btnOpen, &QPushButton::clicked, this, &BackupWindowBase::btnOpenClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);

    setFixedSize(640, 310);
}

QString BackupWindowBase::stamped(const QString &text)
{
    // Example: stamped("Done") at 14:05:09 gives "提示：Done 14:05:09"; the time uses the default
    // locale with a fixed 24-hour pattern.
    return QStringLiteral("提示：") + text + QLatin1Char(' ') +
           QLocale().toString(Clock::now().time(), QStringLiteral("HH:mm:ss"));
}

void BackupWindowBase::showStatus(const QString &text, const QString &detail)
{
    // An empty detail leaves a single line; otherwise the detail follows on a second line.
    m_lblMsg->setText(detail.isEmpty() ? text : text + QLatin1Char('\n') + detail);
}

void BackupWindowBase::btnOpenClick()
{
    DesktopOpen::openFolder({GlobalHelper::BackupFolder, BackupStore::fallbackFolder()},
                            QStringLiteral("尚未备份，目录不存在！"));
}

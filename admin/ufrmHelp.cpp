#include "ufrmHelp.h"

#include "GlobalHelper.h"
#include "HelpText.h"
#include "LanguageHelper.h"
#include "LanguageNotifier.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

TfrmHelp::TfrmHelp(QWidget *parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("使用说明"));
    setAccessibleName(windowTitle());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setText(QStringLiteral("1、普通用户\r\n     只能添加送货单，不能修改和删除\r\n\r\n2、管理员用户\r\n   "
                                   "（1）拥有管理用户帐号的权限\r\n   （2）可以进行还原数据库操作  \r\n   "
                                   "（3）可以添加、修改、删除送货单 "));
    lblMsg->setAccessibleName(windowTitle());
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblMsg->setTextFormat(Qt::PlainText);
    // Not selectable: the label passes clicks on to the window, which closes.
    lblMsg->setTextInteractionFlags(Qt::NoTextInteraction);
    lblMsg->setCursor(Qt::PointingHandCursor);

    // The whole daily use below the rights, scrollable; clicks in it scroll
    // and select rather than close.
    txtGuide = new QTextBrowser(this);
    txtGuide->setObjectName(QStringLiteral("txtGuide"));
    txtGuide->setAccessibleName(QStringLiteral("使用说明"));
    txtGuide->setOpenLinks(false);
    txtGuide->setHtml(HelpText::guide(GlobalHelper::CurrentLanguage));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, txtGuide,
            [this] { txtGuide->setHtml(HelpText::guide(GlobalHelper::CurrentLanguage)); });

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 16, 24, 16);
    lay->addWidget(lblMsg);
    lay->addWidget(txtGuide, 1);
    resize(640, 600);

    // The label keeps its wording (it has line breaks, so it is no key);
    // the caption follows the language.
    LanguageHelper::TranslateForm(this);
}

void TfrmHelp::FormClick()
{
    close();
}

void TfrmHelp::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // the release that follows comes here and closes
}

void TfrmHelp::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        FormClick();
}

#include "DeliveryHookup.h"

#include "ADOHelper.h"
#include "DeliveryEntryPage.h"
#include "DeliveryHistoryPage.h"
#include "LanguageNotifier.h"
#include "PageTabs.h"
#include "PrintService.h"
#include "ufrmDeliveryNO.h"
#include "ufrmMain.h"

#include <QLayout>
#include <QTabWidget>

DeliveryHookup::DeliveryHookup(TfrmMain *main)
    : QObject(main), m_main(main), m_entry(new DeliveryEntryPage), m_history(new DeliveryHistoryPage)
{
    // The pages keep their own object names inside the tab pages.
    m_entry->setObjectName(QStringLiteral("DeliveryEntryPage"));
    m_history->setObjectName(QStringLiteral("DeliveryHistoryPage"));
    main->tsEdit()->layout()->addWidget(m_entry);
    main->tsHistory()->layout()->addWidget(m_history);

    PageTabs *tabs = main->pageControl();
    connect(main, &TfrmMain::formShown, this, [this] {
        m_entry->prepare();
        m_history->prepare();
    });
    auto setCaption = [this, tabs](const QString &caption) {
        tabs->setTabCaption(tabs->indexOf(m_main->tsHistory()), caption);
    };
    connect(m_history, &DeliveryHistoryPage::captionChanged, this, setCaption);
    // The caption carries a count, so it is worded here rather than by the
    // window's translation, and again when the wording changes.
    main->tsHistory()->setProperty("kaidanOwnTabText", true);
    setCaption(m_history->caption());
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this, setCaption] { setCaption(m_history->caption()); });
    connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, this,
            [this, setCaption] { setCaption(m_history->caption()); });
    connect(m_entry, &DeliveryEntryPage::noteStored, m_history,
            [this](const QString &, bool added) { m_history->showStoredNote(added); });
    connect(m_entry, &DeliveryEntryPage::previewRequested, this,
            [this](const QString &no) { PrintService::preview(no, m_history->templateName(), m_main); });
    connect(m_history, &DeliveryHistoryPage::previewRequested, this,
            [this](const QString &no, const QString &tpl) { PrintService::preview(no, tpl, m_main); });
    connect(m_history, &DeliveryHistoryPage::printRequested, this,
            [this](const QString &no, const QString &tpl) { PrintService::print(no, tpl, m_main); });
    connect(m_history, &DeliveryHistoryPage::savePictureRequested, this,
            [this](const QString &no, const QString &tpl) { PrintService::savePictures(no, tpl, m_main); });
    connect(m_history, &DeliveryHistoryPage::copyPictureRequested, this, [this](const QString &no, const QString &tpl) {
        if (PrintService::copyPicture(no, tpl))
            ADOHelper::ShowHintBox(QStringLiteral("已将送货单 %1 的第一页复制到剪贴板，可粘贴到聊天窗口。").arg(no));
    });
    connect(m_history, &DeliveryHistoryPage::editRequested, this, [this, tabs](const QString &no) {
        if (m_entry->loadNoteForEditing(no))
            tabs->setCurrentWidget(m_main->tsEdit());
    });
    // The other windows are made when first needed; the numbering window feeds the entry's number.
    connect(main, &TfrmMain::windowCreated, this, &DeliveryHookup::connectWindow);
    connect(m_entry, &DeliveryEntryPage::numberingRequested, this,
            [this] { m_main->showWindow(QStringLiteral("TfrmDeliveryNO")); });
}

void DeliveryHookup::connectWindow(const QString &name, QWidget *window)
{
    if (name != QLatin1String("TfrmDeliveryNO"))
        return;
    if (auto *numbering = qobject_cast<TfrmDeliveryNO *>(window))
        connect(numbering, &TfrmDeliveryNO::deliveryNumberChanged, m_entry, [this](const QString &no) {
            if (!m_entry->isEditMode())
                m_entry->setDeliveryNumber(no);
        });
}

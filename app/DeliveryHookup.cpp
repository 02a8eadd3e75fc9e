/*
 * Connects the delivery entry and history pages to the main window. The constructor creates both
 * pages, places them in the edit and history tab pages, and wires their signals to each other, to
 * the tab control and to the printing module. Its QObject parent is main, so the hookup lives as
 * long as the main window. Preview, print and picture requests go to Tools::module(Printing) and
 * are dropped when it returns null. Windows created later are caught through windowCreated, and
 * only the numbering window is connected.
 */
#include "DeliveryHookup.h"

#include "ADOHelper.h"
#include "DeliveryEntryPage.h"
#include "DeliveryHistoryPage.h"
#include "LanguageNotifier.h"
#include "PageTabs.h"
#include "ToolsModule.h"
#include "ufrmDeliveryNO.h"
#include "ufrmMain.h"

#include <QLayout>
#include <QTabWidget>

// The pages are created without a parent; adding them to the tab pages' layouts reparents them
// there.
DeliveryHookup::DeliveryHookup(TfrmMain *main)
    : QObject(main), m_main(main), m_entry(new DeliveryEntryPage), m_history(new DeliveryHistoryPage)
{
    // The pages keep their own object names inside the tab pages.
    m_entry->setObjectName(QStringLiteral("DeliveryEntryPage"));
    m_history->setObjectName(QStringLiteral("DeliveryHistoryPage"));
    main->tsEdit()->layout()->addWidget(m_entry);
    main->tsHistory()->layout()->addWidget(m_history);

    PageTabs *tabs = main->pageControl();
    // Both pages are prepared on every formShown, not only once.
    connect(main, &TfrmMain::formShown, this, [this] {
        m_entry->prepare();
        m_history->prepare();
    });
    auto setCaption = [this, tabs](const QString &caption) {
        // The tab index is looked up on every call rather than stored.
        tabs->setTabCaption(tabs->indexOf(m_main->tsHistory()), caption);
    };
    connect(m_history, &DeliveryHistoryPage::captionChanged, this, setCaption);
    // The caption carries a count, so it is worded here rather than by the
    // window's translation, and again when the wording changes.
    main->tsHistory()->setProperty("kaidanOwnTabText", true);
    // The caption is set once here so the tab shows it before any change is signalled.
    setCaption(m_history->caption());
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [this, setCaption] { setCaption(m_history->caption()); });
    connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, this,
            [this, setCaption] { setCaption(m_history->caption()); });
    // The note number is ignored; only whether the note was new reaches the history page.
    connect(m_entry, &DeliveryEntryPage::noteStored, m_history,
            [this](const QString &, bool added) { m_history->showStoredNote(added); });
    // Printing lives in the plugin, loaded with the first print of the run.
    connect(m_entry, &DeliveryEntryPage::previewRequested, this, [this](const QString &no) {
        // A null module means the request is silently dropped.
        if (ToolsModule *tools = Tools::module(Tools::Use::Printing))
            tools->previewNote(no, m_history->templateName(), m_main);
    });
    connect(m_history, &DeliveryHistoryPage::previewRequested, this, [this](const QString &no, const QString &tpl) {
        if (ToolsModule *tools = Tools::module(Tools::Use::Printing))
            tools->previewNote(no, tpl, m_main);
    });
    connect(m_history, &DeliveryHistoryPage::printRequested, this, [this](const QString &no, const QString &tpl) {
        if (ToolsModule *tools = Tools::module(Tools::Use::Printing))
            tools->printNote(no, tpl, m_main);
    });
    connect(m_history, &DeliveryHistoryPage::savePictureRequested, this, [this](const QString &no, const QString &tpl) {
        if (ToolsModule *tools = Tools::module(Tools::Use::Printing))
            tools->saveNotePictures(no, tpl, m_main);
    });
    connect(m_history, &DeliveryHistoryPage::copyPictureRequested, this, [](const QString &no, const QString &tpl) {
        // The hint appears only when the copy reports success.
        ToolsModule *tools = Tools::module(Tools::Use::Printing);
        if (tools && tools->copyNotePicture(no, tpl))
            ADOHelper::ShowHintBox(QStringLiteral("已将送货单 %1 的第一页复制到剪贴板，可粘贴到聊天窗口。").arg(no));
    });
    connect(m_history, &DeliveryHistoryPage::editRequested, this, [this, tabs](const QString &no) {
        // The tab switches only if the note loaded for editing.
        if (m_entry->loadNoteForEditing(no))
            tabs->setCurrentWidget(m_main->tsEdit());
    });
    connect(m_history, &DeliveryHistoryPage::returnRequested, this, [this, tabs](const QString &no) {
        // For a return, the tab switches first and the entry then starts the return from the given
        // note.
        tabs->setCurrentWidget(m_main->tsEdit());
        m_entry->startReturnFrom(no);
    });
    // The other windows are made when first needed; the numbering window feeds the entry's number.
    connect(main, &TfrmMain::windowCreated, this, &DeliveryHookup::connectWindow);
    // showWindow is given the class name, and connectWindow matches that same name once the window
    // exists.
    connect(m_entry, &DeliveryEntryPage::numberingRequested, this,
            [this] { m_main->showWindow(QStringLiteral("TfrmDeliveryNO")); });
}

void DeliveryHookup::connectWindow(const QString &name, QWidget *window)
{
    // Every other window name is ignored.
    if (name != QLatin1String("TfrmDeliveryNO"))
        return;
    // A failed cast leaves the window unconnected. In edit mode the number is kept; otherwise
    // re-setting the current kind refreshes the shown number.
    if (auto *numbering = qobject_cast<TfrmDeliveryNO *>(window))
        connect(numbering, &TfrmDeliveryNO::deliveryNumberChanged, m_entry, [this](const QString &) {
            // Either kind's rule may have changed: the entry shows its own kind's next number.
            if (!m_entry->isEditMode())
                m_entry->setNoteKind(m_entry->noteKind());
        });
}

#pragma once
#include <QObject>

class DeliveryEntryPage;
class DeliveryHistoryPage;
class TfrmMain;

// Puts the entry and history pages into the main window's tabs and connects
// them with each other, the numbering window and printing.
class DeliveryHookup : public QObject {
    Q_OBJECT
public:
    explicit DeliveryHookup(TfrmMain *main);

    // Once the other windows exist: the numbering window feeds the entry's number.
    void connectWindows();

    DeliveryEntryPage *entry() const { return m_entry; }
    DeliveryHistoryPage *history() const { return m_history; }

private:
    TfrmMain *m_main;
    DeliveryEntryPage *m_entry;
    DeliveryHistoryPage *m_history;
    bool m_windowsConnected = false;
};

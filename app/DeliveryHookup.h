#pragma once
#include <QObject>

class QWidget;

class DeliveryEntryPage;
class DeliveryHistoryPage;
class TfrmMain;

// Puts the entry and history pages into the main window's tabs and connects
// them with each other, the numbering window and printing.
class DeliveryHookup : public QObject {
    Q_OBJECT
public:
    explicit DeliveryHookup(TfrmMain *main);

    DeliveryEntryPage *entry() const { return m_entry; }
    DeliveryHistoryPage *history() const { return m_history; }

private:
    void connectWindow(const QString &name, QWidget *window);

    TfrmMain *m_main;
    DeliveryEntryPage *m_entry;
    DeliveryHistoryPage *m_history;
};

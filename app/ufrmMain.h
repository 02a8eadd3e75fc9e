#pragma once
#include "PageTabs.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class DatabaseCheck;
class DeliveryHookup;
class QAction;
class QLabel;
class QMenu;
class QToolButton;

// The main window: the two delivery-note pages, the menus that open every
// other window, the looks, the language menu and the window state.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    // Creates every registered window once, hidden, for the whole run.
    void createWindows();
    // The same, but only once this window has painted, one window per pass of
    // the event loop, so the start is not kept waiting for windows nobody has
    // asked for yet. A window asked for before its turn is made at once.
    void createWindowsLater();
    // Shows a window without blocking this one; a hint when it is not there yet.
    void showWindow(const QString &name);
    // The window of that name, made (hidden) on the first ask; null when none is registered.
    QWidget *shellWindow(const QString &name);
    // The window of that name if it has been made, without making it.
    QWidget *madeWindow(const QString &name) const { return m_windows.value(name); }

    // The page control and its two pages, for the entry and history pages.
    PageTabs *pageControl() const { return m_pgc1; }
    QWidget *tsEdit() const { return m_tsEdit; }
    QWidget *tsHistory() const { return m_tsHistory; }

    QAction *menuAction(const QString &objectName) const;
    QLabel *currentUserItem() const { return m_userItem; }
    DeliveryHookup *delivery() const { return m_delivery; }

    // After a restore: end without the closing backup, which would copy the
    // freshly restored data over nothing but waste a file.
    void endAfterRestore();

signals:
    // Emitted after the shell's own show steps, for the pages' show steps.
    void formShown();
    // A registered window has just been made, hidden.
    void windowCreated(const QString &name, QWidget *window);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    QAction *addItem(QMenu *menu, const QString &caption, const QString &name, int tag);
    void BuildLanguageMenu();
    void applySavedLook();
    void LoadSkinSettings();
    void FormShow();
    void writeWindowState();
    void showCurrentUser();
    void databaseChecked(const QString &problem);
    void createNextWindow();
    void startDatabaseCheck();

    void mniSystemClick(int tag);
    void mniBaseDataClick(int tag);
    void mniStatClick(int tag);
    void mniSkinClick(QAction *item);
    void mniHelperClick(int tag);
    void mniPrintSettingClick();
    void mniTemplateClick();
    void LanguageItemClick(QAction *item);
    void tlbr1Items0Click();
    void openBackupFolder();
    void openAddress(const QString &key, const QString &what);

    QMenu *m_mniSystem = nullptr;
    QMenu *m_mniBaseData = nullptr;
    QMenu *m_mniStat = nullptr;
    QMenu *m_mniSkin = nullptr;
    QMenu *m_mniLanguage = nullptr;
    QMenu *m_mniHelper = nullptr;
    QAction *m_mniActiveSkin = nullptr;
    QList<QAction *> m_lookItems;
    QList<QAction *> m_languageItems;
    QString m_skinName;

    PageTabs *m_pgc1;
    QWidget *m_tsEdit;
    QWidget *m_tsHistory;
    QToolButton *m_calcItem;
    QLabel *m_userItem;

    QHash<QString, QPointer<QWidget>> m_windows;
    DeliveryHookup *m_delivery = nullptr;
    DatabaseCheck *m_dbCheck = nullptr;
    bool m_shownOnce = false;
    bool m_createAfterPaint = false;
    int m_nextWindow = 0; // of the registered windows, the next one to make after the paint
    bool m_skipCloseBackup = false;
    int m_lastWrittenState = -1;
};

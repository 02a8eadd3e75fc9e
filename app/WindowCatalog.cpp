/*
 * Fills the window registry with one factory per menu window, in the order the windows are
 * created. Plain windows are built directly with the main window. Plugin windows are built through
 * the tools module loaded for their use, and that module returns nullptr when it cannot be loaded.
 * Import windows are also wired so that each run reloads the matching list window. The restore and
 * connection windows are both connected to the main window's endAfterRestore.
 */
#include "ufrmMain.h"
#include "WindowRegistry.h"

#include "ufrmAbout.h"
#include "ufrmCustomer.h"
#include "ufrmDatabaseBackup.h"
#include "ufrmDatabaseConnection.h"
#include "ufrmDatabaseRestore.h"
#include "ufrmDeliveryNO.h"
#include "ufrmHelp.h"
#include "ufrmProduct.h"
#include "ufrmProductUnit.h"
#include "ufrmRemark.h"
#include "ToolsModule.h"
#include "ufrmSystemSetting.h"
#include "ufrmTranslate.h"
#include "ufrmUser.h"

namespace
{
// The factory passes the main window to W's constructor and returns the new widget.
template <typename W> WindowRegistry::Factory plain()
{
    return [](TfrmMain *main) -> QWidget * { return new W(main); };
}

// A window the plugin makes, loading it on first use.
WindowRegistry::Factory fromPlugin(const char *name, Tools::Use use)
{
    // The module is fetched on every call rather than once, so the plugin is loaded only when a
    // window is first made. If it cannot be had, the factory returns nullptr. The name is kept as
    // a raw pointer, which works with the string literals used here.
    return [name, use](TfrmMain *main) -> QWidget * {
        ToolsModule *tools = Tools::module(use);
        return tools ? tools->createWindow(QString::fromLatin1(name), main) : nullptr;
    };
}

// Calls a function when a signal without arguments is sent, for windows of
// the plugin whose classes the program itself does not link.
class SignalRelay : public QObject
{
    Q_OBJECT
public:
    // The sender becomes the relay's parent, so the relay is deleted together with the window it
    // listens to.
    SignalRelay(QObject *sender, std::function<void()> f) : QObject(sender), m_f(std::move(f)) {}
public slots:
    void fire() { m_f(); }

private:
    std::function<void()> m_f;
};

// An import window whose runs reload the list window of the same records,
// so a showing list has the new rows at once (one not made yet reads them when made).
WindowRegistry::Factory importer(const char *name, const char *listWindow)
{
    return [name, listWindow](TfrmMain *main) -> QWidget * {
        QWidget *w = fromPlugin(name, Tools::Use::Spreadsheets)(main);
        if (!w)
            return nullptr;
        // The list window is looked up only when the signal fires. A list not made yet is skipped,
        // and a window that is not a TfrmBaseForm is ignored.
        auto *relay = new SignalRelay(w, [main, listWindow] {
            if (auto *list = qobject_cast<TfrmBaseForm *>(main->madeWindow(QString::fromLatin1(listWindow))))
                list->LoadList();
        });
        // A string-based connection is used because the plugin's class is not linked here. If the
        // window has no imported() signal, Qt only warns at run time and the relay never fires.
        QObject::connect(w, SIGNAL(imported()), relay, SLOT(fire()));
        return w;
    };
}
} // namespace

// One line per window, in the order they are created after login. A module
// that brings a new window adds it here; the menus find it by name.
void WindowCatalog::registerAll()
{
    WindowRegistry::add(QStringLiteral("TfrmProduct"), QStringLiteral("产品信息"), plain<TfrmProduct>());
    WindowRegistry::add(QStringLiteral("TfrmProductUnit"), QStringLiteral("产品单位"), plain<TfrmProductUnit>());
    WindowRegistry::add(QStringLiteral("TfrmRemark"), QStringLiteral("备注信息"), plain<TfrmRemark>());
    // addOnDemand keeps the printing plugin unloaded until this window is first asked for.
    WindowRegistry::addOnDemand(QStringLiteral("TfrmPrintSetting"), QStringLiteral("打印设置"),
                                fromPlugin("TfrmPrintSetting", Tools::Use::Printing));
    WindowRegistry::add(QStringLiteral("TfrmSystemSetting"), QStringLiteral("系统设置"), plain<TfrmSystemSetting>());
    WindowRegistry::add(QStringLiteral("TfrmUser"), QStringLiteral("用户管理"), plain<TfrmUser>());
    WindowRegistry::add(QStringLiteral("TfrmDeliveryNO"), QStringLiteral("送货单号"), plain<TfrmDeliveryNO>());
    WindowRegistry::add(QStringLiteral("TfrmCustomer"), QStringLiteral("客户信息"), plain<TfrmCustomer>());
    WindowRegistry::addOnDemand(QStringLiteral("TfrmImportCustomer"), QStringLiteral("批量导入客户信息"),
                                importer("TfrmImportCustomer", "TfrmCustomer"));
    WindowRegistry::addOnDemand(QStringLiteral("TfrmImportProduct"), QStringLiteral("批量导入产品信息"),
                                importer("TfrmImportProduct", "TfrmProduct"));
    WindowRegistry::addOnDemand(QStringLiteral("TfrmStatSale"), QStringLiteral("销量统计"),
                                fromPlugin("TfrmStatSale", Tools::Use::Statistics));
    WindowRegistry::addOnDemand(QStringLiteral("TfrmStatDelivery"), QStringLiteral("单据统计"),
                                fromPlugin("TfrmStatDelivery", Tools::Use::Statistics));
    WindowRegistry::addOnDemand(QStringLiteral("TfrmReceipt"), QStringLiteral("收款登记"),
                                fromPlugin("TfrmReceipt", Tools::Use::Statistics));
    WindowRegistry::addOnDemand(QStringLiteral("TfrmStatement"), QStringLiteral("客户对账单"),
                                fromPlugin("TfrmStatement", Tools::Use::Statistics));
    WindowRegistry::addOnDemand(QStringLiteral("TfrmTemplate"), QStringLiteral("设计打印模板"),
                                fromPlugin("TfrmTemplate", Tools::Use::Printing));
    WindowRegistry::add(QStringLiteral("TfrmHelp"), QStringLiteral("帮助"), plain<TfrmHelp>());
    WindowRegistry::add(QStringLiteral("TfrmAbout"), QStringLiteral("关于"), plain<TfrmAbout>());
    WindowRegistry::add(QStringLiteral("TfrmTranslate"), QStringLiteral("自定义文字"), plain<TfrmTranslate>());
    WindowRegistry::add(QStringLiteral("TfrmDatabaseBackup"), QStringLiteral("备份数据"), plain<TfrmDatabaseBackup>());
    WindowRegistry::add(QStringLiteral("TfrmDatabaseRestore"), QStringLiteral("还原数据"),
                        [](TfrmMain *main) -> QWidget * {
                            auto *w = new TfrmDatabaseRestore(main);
                            // Finishing a restore ends the session through the main window's slot.
                            QObject::connect(w, &TfrmDatabaseRestore::restored, main, &TfrmMain::endAfterRestore);
                            return w;
                        });
    WindowRegistry::add(QStringLiteral("TfrmDatabaseConnection"), QStringLiteral("数据库连接"),
                        [](TfrmMain *main) -> QWidget * {
                            auto *w = new TfrmDatabaseConnection(main);
                            // Switching the database connection ends the session through the same
                            // slot as a restore.
                            QObject::connect(w, &TfrmDatabaseConnection::switched, main, &TfrmMain::endAfterRestore);
                            return w;
                        });
}

#include "WindowCatalog.moc"

#include "ufrmMain.h"
#include "WindowRegistry.h"

#include "ufrmAbout.h"
#include "ufrmCustomer.h"
#include "ufrmDatabaseBackup.h"
#include "ufrmDatabaseConnection.h"
#include "ufrmDatabaseRestore.h"
#include "ufrmDeliveryNO.h"
#include "ufrmHelp.h"
#include "ufrmImportCustomer.h"
#include "ufrmImportProduct.h"
#include "ufrmPrintSetting.h"
#include "ufrmProduct.h"
#include "ufrmProductUnit.h"
#include "ufrmReceipt.h"
#include "ufrmRemark.h"
#include "ufrmStatDelivery.h"
#include "ufrmStatSale.h"
#include "ufrmStatement.h"
#include "ufrmSystemSetting.h"
#include "ufrmTemplate.h"
#include "ufrmTranslate.h"
#include "ufrmUser.h"

namespace
{
template <typename W> WindowRegistry::Factory plain()
{
    return [](TfrmMain *main) -> QWidget * { return new W(main); };
}

// An import window whose runs reload the list window of the same records,
// so a showing list has the new rows at once (one not made yet reads them when made).
template <typename W> WindowRegistry::Factory importer(const char *listWindow)
{
    return [listWindow](TfrmMain *main) -> QWidget * {
        auto *w = new W(main);
        QObject::connect(w, &TfrmImportBase::imported, main, [main, listWindow] {
            if (auto *list = qobject_cast<TfrmBaseForm *>(main->madeWindow(QString::fromLatin1(listWindow))))
                list->LoadList();
        });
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
    WindowRegistry::add(QStringLiteral("TfrmPrintSetting"), QStringLiteral("打印设置"), plain<TfrmPrintSetting>());
    WindowRegistry::add(QStringLiteral("TfrmSystemSetting"), QStringLiteral("系统设置"), plain<TfrmSystemSetting>());
    WindowRegistry::add(QStringLiteral("TfrmUser"), QStringLiteral("用户管理"), plain<TfrmUser>());
    WindowRegistry::add(QStringLiteral("TfrmDeliveryNO"), QStringLiteral("送货单号"), plain<TfrmDeliveryNO>());
    WindowRegistry::add(QStringLiteral("TfrmCustomer"), QStringLiteral("客户信息"), plain<TfrmCustomer>());
    WindowRegistry::add(QStringLiteral("TfrmImportCustomer"), QStringLiteral("批量导入客户信息"),
                        importer<TfrmImportCustomer>("TfrmCustomer"));
    WindowRegistry::add(QStringLiteral("TfrmImportProduct"), QStringLiteral("批量导入产品信息"),
                        importer<TfrmImportProduct>("TfrmProduct"));
    WindowRegistry::add(QStringLiteral("TfrmStatSale"), QStringLiteral("销量统计"), plain<TfrmStatSale>());
    WindowRegistry::add(QStringLiteral("TfrmStatDelivery"), QStringLiteral("单据统计"), plain<TfrmStatDelivery>());
    WindowRegistry::add(QStringLiteral("TfrmReceipt"), QStringLiteral("收款登记"), plain<TfrmReceipt>());
    WindowRegistry::add(QStringLiteral("TfrmStatement"), QStringLiteral("客户对账单"), plain<TfrmStatement>());
    WindowRegistry::add(QStringLiteral("TfrmTemplate"), QStringLiteral("设计打印模板"), plain<TfrmTemplate>());
    WindowRegistry::add(QStringLiteral("TfrmHelp"), QStringLiteral("帮助"), plain<TfrmHelp>());
    WindowRegistry::add(QStringLiteral("TfrmAbout"), QStringLiteral("关于"), plain<TfrmAbout>());
    WindowRegistry::add(QStringLiteral("TfrmTranslate"), QStringLiteral("自定义文字"), plain<TfrmTranslate>());
    WindowRegistry::add(QStringLiteral("TfrmDatabaseBackup"), QStringLiteral("备份数据"), plain<TfrmDatabaseBackup>());
    WindowRegistry::add(QStringLiteral("TfrmDatabaseRestore"), QStringLiteral("还原数据"),
                        [](TfrmMain *main) -> QWidget * {
                            auto *w = new TfrmDatabaseRestore(main);
                            QObject::connect(w, &TfrmDatabaseRestore::restored, main, &TfrmMain::endAfterRestore);
                            return w;
                        });
    WindowRegistry::add(QStringLiteral("TfrmDatabaseConnection"), QStringLiteral("数据库连接"),
                        [](TfrmMain *main) -> QWidget * {
                            auto *w = new TfrmDatabaseConnection(main);
                            QObject::connect(w, &TfrmDatabaseConnection::switched, main, &TfrmMain::endAfterRestore);
                            return w;
                        });
}

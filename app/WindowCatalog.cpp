#include "ufrmMain.h"
#include "WindowRegistry.h"

#include "ufrmDatabaseBackup.h"
#include "ufrmDatabaseRestore.h"
#include "ufrmDeliveryNO.h"

// One line per window, in the order they are created after login. A module
// that brings a new window adds it here; the menus find it by name.
void WindowCatalog::registerAll()
{
    WindowRegistry::add(QStringLiteral("TfrmDeliveryNO"), QStringLiteral("送货单号"),
                        [](TfrmMain *main) -> QWidget * { return new TfrmDeliveryNO(main); });
    WindowRegistry::add(QStringLiteral("TfrmDatabaseBackup"), QStringLiteral("备份数据"),
                        [](TfrmMain *main) -> QWidget * { return new TfrmDatabaseBackup(main); });
    WindowRegistry::add(QStringLiteral("TfrmDatabaseRestore"), QStringLiteral("还原数据"),
                        [](TfrmMain *main) -> QWidget * {
                            auto *w = new TfrmDatabaseRestore(main);
                            QObject::connect(w, &TfrmDatabaseRestore::restored, main, &TfrmMain::endAfterRestore);
                            return w;
                        });
}

/*
 * Picks a workbook reader from the file's first bytes. A zip signature goes to ReadXlsx, and a
 * compound-file signature goes to ReadXls unless the file holds an encrypted package. Anything
 * else, like a path that cannot be opened as a file, gives a Sheet that carries only an error
 * text.
 */
#include "ExcelHelper.h"

#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace ExcelHelper
{

Sheet ReadFirstSheet(const QString &path, const ReadOptions &options)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        Sheet s;
        s.error = QStringLiteral("无法读取文件：%1").arg(fileLabel(path));
        return s;
    }
    const QByteArray magic = f.read(8);
    if (magic.startsWith("PK")) {
        f.close();
        return ReadXlsx(path, options);
    }
    if (magic.startsWith("\xD0\xCF\x11\xE0")) {
        // Excel saves a password-protected .xlsx as a compound file holding
        // an encrypted package; FreeXL would only call it broken.
        const QByteArray head = f.read(8 * 1024 * 1024);
        f.close();
        // The marker is the UTF-16 name taken from the literal's own bytes, without its two-byte
        // terminating null.
        static const QByteArray encrypted = QByteArray::fromRawData(
            reinterpret_cast<const char *>(u"EncryptedPackage"), sizeof(u"EncryptedPackage") - 2);
        if (head.contains(encrypted)) {
            Sheet s;
            s.error = QStringLiteral("工作簿设有打开密码，无法读取：%1\n请在 Excel 中取消密码后另存，再导入。")
                          .arg(fileLabel(path));
            return s;
        }
        return ReadXls(path, options);
    }
    f.close();
    Sheet s;
    s.error = QStringLiteral("不是 Excel 工作簿（.xls 或 .xlsx）：%1").arg(fileLabel(path));
    return s;
}

} // namespace ExcelHelper

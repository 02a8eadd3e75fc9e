/*
 * Builds an Excel workbook in a temporary file in the target's folder and moves it over the target
 * only after it has closed without error and its end looks whole. The constructor reserves the
 * temporary name and opens the workbook on it. The caller fills workbook(), then calls finish(),
 * which closes the workbook, checks the archive's end record and commits through SafeWrite.
 * discard() drops the workbook pointer and deletes the temporary file; every failure path and the
 * destructor use it.
 */
#include "XlsxFile.h"

#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>

XlsxFile::XlsxFile(const QString &path, bool ownerOnly)
    : m_path(QFileInfo(path).absoluteFilePath()), m_ownerOnly(ownerOnly)
{
    const QString dir = QFileInfo(m_path).absolutePath();
    {
        // The name is reserved by creating the file; it is closed when this block ends, so
        // workbook_new can write to it by name.
        QTemporaryFile tmp(dir + QStringLiteral("/.xlsx-XXXXXX.xlsx"));
        // Without this the reserved file would be deleted when tmp goes out of scope.
        tmp.setAutoRemove(false);
        if (!tmp.open()) {
            m_error = QStringLiteral("无法写入文件夹：%1").arg(QDir::toNativeSeparators(dir));
            return;
        }
        m_tmpPath = tmp.fileName();
    }
    m_wb = workbook_new(QFile::encodeName(m_tmpPath).constData());
    if (!m_wb) {
        m_error = QStringLiteral("无法创建Excel文件：%1").arg(QDir::toNativeSeparators(m_path));
        // workbook() now returns nullptr and finish() returns false.
        discard();
    }
}

XlsxFile::~XlsxFile()
{
    // An unfinished workbook is still closed, and discard() then deletes what it wrote.
    if (m_wb)
        workbook_close(m_wb);
    discard();
}

void XlsxFile::discard()
{
    m_wb = nullptr;
    if (!m_tmpPath.isEmpty())
        QFile::remove(m_tmpPath);
    m_tmpPath.clear();
}

bool XlsxFile::finish()
{
    if (!m_wb)
        return false;
    // Cleared so closeErrno reflects only what the close left.
    errno = 0;
    const lxw_error err = workbook_close(m_wb);
    const int closeErrno = errno;
    // Nulled before any return, so the destructor never closes it a second time.
    m_wb = nullptr;
    if (err != LXW_NO_ERROR) {
        // The library names only the step that failed and may leave no code;
        // a small write beside the file then finds a full disk.
        QString why = SafeWrite::isNoRoom(closeErrno) ? SafeWrite::diskFullText()
                                                     : SafeWrite::folderProblem(QFileInfo(m_path).absolutePath());
        if (why.isEmpty())
            why = QString::fromUtf8(lxw_strerror(err));
        m_error = QStringLiteral("保存Excel文件失败：%1（%2）").arg(QDir::toNativeSeparators(m_path), why);
        discard();
        return false;
    }
    // A workbook is a zip archive; a whole one ends with its directory record.
    if (!SafeWrite::looksComplete(m_tmpPath, QFileInfo(m_tmpPath).size(), QByteArrayLiteral("PK\x05\x06"))) {
        m_error = QStringLiteral("保存Excel文件失败：%1（文件写入不完整，可能磁盘已满）")
                      .arg(QDir::toNativeSeparators(m_path));
        discard();
        return false;
    }
    QString why;
    if (!SafeWrite::commitWritten(m_tmpPath, m_path,
                                  m_ownerOnly ? SafeWrite::Access::Private : SafeWrite::Access::Shared, &why)) {
        m_error = QStringLiteral("无法保存文件：%1（%2）").arg(QDir::toNativeSeparators(m_path), why);
        discard();
        return false;
    }
    // After a successful commit the destructor's discard() has no file to remove.
    m_tmpPath.clear();
    return true;
}

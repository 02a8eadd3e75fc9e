#include "XlsxFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

XlsxFile::XlsxFile(const QString &path) : m_path(QFileInfo(path).absoluteFilePath())
{
    const QString dir = QFileInfo(m_path).absolutePath();
    {
        QTemporaryFile tmp(dir + QStringLiteral("/.xlsx-XXXXXX.xlsx"));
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
        discard();
    }
}

XlsxFile::~XlsxFile()
{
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
    const lxw_error err = workbook_close(m_wb);
    m_wb = nullptr;
    if (err != LXW_NO_ERROR) {
        m_error = QStringLiteral("保存Excel文件失败：%1（%2）")
                      .arg(QDir::toNativeSeparators(m_path), QString::fromUtf8(lxw_strerror(err)));
        discard();
        return false;
    }
    QFile::setPermissions(m_tmpPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(m_tmpPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        m_error = QStringLiteral("无法保存文件：%1（文件可能正被其他程序打开）").arg(QDir::toNativeSeparators(m_path));
        discard();
        return false;
    }
    m_tmpPath.clear();
    return true;
}

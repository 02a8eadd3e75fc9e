#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

// Just enough of an .xlsx to check what an export wrote: the first sheet's
// cells by reference ("B3"), strings resolved, numbers as their raw text.
struct XlsxCell {
    bool number = false;
    QString text;
};

QByteArray zipEntry(const QString &zipPath, const char *entry);
QMap<QString, XlsxCell> readFirstSheet(const QString &xlsxPath, QString *error = nullptr);

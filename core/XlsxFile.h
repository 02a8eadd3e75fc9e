#pragma once
#include <QString>

struct lxw_workbook;

// A workbook written under a temporary name beside its target and renamed
// over it only once complete, so a failed write neither leaves half a
// workbook nor destroys the file it would have replaced.
class XlsxFile {
public:
    // Exports follow the user's umask; files kept in the data folder are
    // made owner-only.
    explicit XlsxFile(const QString &path, bool ownerOnly = false);
    ~XlsxFile();   // an unfinished workbook is thrown away
    XlsxFile(const XlsxFile &) = delete;
    XlsxFile &operator=(const XlsxFile &) = delete;

    // The workbook to fill; nullptr (with error() set) when it cannot be made.
    lxw_workbook *workbook() const { return m_wb; }
    // Closes the workbook and puts it in place; false with error() set.
    bool finish();
    QString error() const { return m_error; }

private:
    void discard();

    QString m_path;
    QString m_tmpPath;
    bool m_ownerOnly = false;
    lxw_workbook *m_wb = nullptr;
    QString m_error;
};

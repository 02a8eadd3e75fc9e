#pragma once
#include "ToolWindow.h"

class QLabel;

// 关于: the program's version and build date, and where its data lives (the
// data folder, the database file and its size), with a button that opens
// the data folder.
class TfrmAbout : public ToolWindow
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    // "12.5 KB", "3.40 MB": a file size as people read it.
    static QString sizeText(qint64 bytes);

protected:
    void FormShow() override;

private:
    QLabel *m_version, *m_built, *m_dataDir, *m_database;
};

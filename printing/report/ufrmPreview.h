#pragma once
#include "PreparedReport.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

// Preview of a prepared document: page through, zoom, print, export PDF,
// save the pages as pictures or copy one to the clipboard.
// Not modal; it owns its copy of the document and deletes itself on close.
class TfrmPreview : public QDialog
{
    Q_OBJECT
public:
    TfrmPreview(Report::PreparedReport doc, QWidget *parent = nullptr);

    // Printing repeats the whole document this many times (PrintCopies).
    void setPrintSets(int sets) { m_sets = qMax(1, sets); }
    void setPdfName(const QString &suggested) { m_pdfName = suggested; }

    int pageIndex() const { return m_page; }
    int pageCount() const { return int(m_doc.pages.size()); }
    // The zoom in effect, in percent; with 整页 the one that fits the page.
    int zoomPercent() const;
    bool fitsWholePage() const;
    const Report::PreparedReport &document() const { return m_doc; }

    // Stand-ins for the modal dialogs, so tests can drive printing and export.
    using PdfPathChooser = std::function<QString(QWidget *, const QString &suggested)>;
    using PrinterChooser = std::function<bool(QPrinter &, QWidget *)>;
    static void setPdfPathChooser(PdfPathChooser f);
    static void setPrinterChooser(PrinterChooser f);

    void showPage(int index);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void btnPrintClick();
    void btnExportPdfClick();
    void btnSavePictureClick();
    void btnCopyPictureClick();
    void showStatus(const QString &said);
    void renderCurrent();
    void stepZoom(int delta);
    void zoomChosen();

    Report::PreparedReport m_doc;
    int m_page = 0;
    int m_sets = 1;
    QString m_pdfName;

    QPushButton *m_btnFirst, *m_btnPrior, *m_btnNext, *m_btnLast;
    QLabel *m_lblPage;
    QComboBox *m_cbbZoom;
    QPushButton *m_btnPrint, *m_btnExportPdf, *m_btnSavePicture, *m_btnCopyPicture, *m_btnClose;
    QScrollArea *m_scroll;
    QLabel *m_view;
    QLabel *m_lblStatus;
};

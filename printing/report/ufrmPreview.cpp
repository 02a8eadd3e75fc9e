/*
 * Shows a prepared report one page at a time in a non-modal window. The window can also print it,
 * export it as PDF, save the pages as pictures or copy the current page. Each page image comes
 * from Report::Renderer::renderImage at a resolution derived from the zoom, and printing and
 * export hand the same m_doc to the renderer. The state kept between calls is m_doc, m_page and
 * the zoom combo. showPage clamps the index, updates the navigation buttons and the page label,
 * then calls renderCurrent. A zoom change, a resize while fitting the page, and showing the window
 * each render again.
 */
#include "ufrmPreview.h"

#include "ADOHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "LanguageNotifier.h"
#include "NotePicture.h"
#include "ReportRenderer.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace
{

// A function-local static so the default is built on first use; the reference lets
// setPdfPathChooser replace it for every preview window at once. btnExportPdfClick treats an empty
// result as a cancel.
TfrmPreview::PdfPathChooser &pdfChooser()
{
    static TfrmPreview::PdfPathChooser f = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("导出PDF"), suggested,
                                            QStringLiteral("PDF 文件 (*.pdf)"));
    };
    return f;
}

// Same pattern for the printer. It returns true only when the dialog was accepted, and the dialog
// writes the user's choices into the printer passed in, which btnPrintClick then prints on.
TfrmPreview::PrinterChooser &printerChooser()
{
    static TfrmPreview::PrinterChooser f = [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dlg(&printer, parent);
        dlg.setWindowTitle(QStringLiteral("打印"));
        return dlg.exec() == QDialog::Accepted;
    };
    return f;
}

// Fixed steps in ascending order, added after the fit item so they sit at combo indices 1 to 7.
// stepZoom relies on both the order and those indices.
const int zoomLevels[] = {50, 75, 100, 125, 150, 200, 300};
// Stored as item data and in the ini file. No fixed step is 0, so 0 always means "fit the page".
const int FitPage = 0; // the zoom item that shows the whole page
const QString ZoomKey = QStringLiteral("PreviewZoom");

// Sets both names so the widget can be found by object name and announced by its text. Without
// autoDefault, Enter does not press whichever button has focus.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

void TfrmPreview::setPdfPathChooser(PdfPathChooser f)
{
    pdfChooser() = std::move(f);
}
void TfrmPreview::setPrinterChooser(PrinterChooser f)
{
    printerChooser() = std::move(f);
}

// Takes the document by value and keeps its own copy. Because of WA_DeleteOnClose the window
// deletes itself when closed, so a caller must not use the pointer after that.
TfrmPreview::TfrmPreview(Report::PreparedReport doc, QWidget *parent) : QDialog(parent), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    m_btnFirst = button(QStringLiteral("btnFirst"), QStringLiteral("首页"), this);
    m_btnPrior = button(QStringLiteral("btnPrior"), QStringLiteral("上一页"), this);
    m_btnNext = button(QStringLiteral("btnNext"), QStringLiteral("下一页"), this);
    m_btnLast = button(QStringLiteral("btnLast"), QStringLiteral("末页"), this);
    m_lblPage = new QLabel(this);
    m_lblPage->setObjectName(QStringLiteral("lblPage"));
    m_lblPage->setMinimumWidth(90);
    m_lblPage->setAlignment(Qt::AlignCenter);
    m_cbbZoom = new QComboBox(this);
    m_cbbZoom->setObjectName(QStringLiteral("cbbZoom"));
    m_cbbZoom->setAccessibleName(QStringLiteral("缩放"));
    m_cbbZoom->addItem(LanguageHelper::Text(QStringLiteral("整页")), FitPage);
    for (int z : zoomLevels)
        m_cbbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    // The zoom the user last picked; the whole page until then.
    const int stored = m_cbbZoom->findData(IniHelper::ReadIniInteger(QStringLiteral("Main"), ZoomKey, FitPage));
    // findData gives -1 when the stored value is not one of the items, for example after hand
    // editing, and qMax then falls back to the fit item. The connection to zoomChosen is made
    // later, so this initial choice is not written back.
    m_cbbZoom->setCurrentIndex(qMax(0, stored));
    m_btnPrint = button(QStringLiteral("btnPrint"), QStringLiteral("打印"), this);
    m_btnExportPdf = button(QStringLiteral("btnExportPdf"), QStringLiteral("导出PDF"), this);
    m_btnSavePicture = button(QStringLiteral("btnSavePicture"), QStringLiteral("保存图片"), this);
    m_btnCopyPicture = button(QStringLiteral("btnCopyPicture"), QStringLiteral("复制图片"), this);
    m_btnClose = button(QStringLiteral("btnClose"), QStringLiteral("关闭"), this);
    m_btnPrint->setToolTip(QStringLiteral("打印 (Ctrl+P)"));
    m_btnExportPdf->setToolTip(QStringLiteral("导出PDF (Ctrl+S)"));
    m_btnSavePicture->setToolTip(QStringLiteral("每页保存为一张 PNG 图片 (Ctrl+Shift+S)"));
    m_btnCopyPicture->setToolTip(QStringLiteral("把当前页复制到剪贴板，可粘贴到聊天窗口 (Ctrl+C)"));

    auto *bar = new QHBoxLayout;
    for (QWidget *w :
         {static_cast<QWidget *>(m_btnFirst), static_cast<QWidget *>(m_btnPrior), static_cast<QWidget *>(m_lblPage),
          static_cast<QWidget *>(m_btnNext), static_cast<QWidget *>(m_btnLast), static_cast<QWidget *>(m_cbbZoom)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(m_btnPrint);
    bar->addWidget(m_btnExportPdf);
    bar->addWidget(m_btnSavePicture);
    bar->addWidget(m_btnCopyPicture);
    bar->addWidget(m_btnClose);

    // Created without a parent; setWidget below reparents it into the scroll area.
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("lblPageView"));
    m_view->setAccessibleName(QStringLiteral("页面"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // What the layout could not do as asked, and pictures that could not be read.
    showStatus(QString());

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(m_scroll, 1);
    lay->addWidget(m_lblStatus);

    // Prior and Next may ask for -1 or pageCount(); showPage clamps these, so the buttons need no
    // checks of their own.
    connect(m_btnFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_btnPrior, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_btnLast, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    // Each index change, whether from the user, stepZoom or a key, both saves the zoom and renders
    // again through zoomChosen.
    connect(m_cbbZoom, &QComboBox::currentIndexChanged, this, &TfrmPreview::zoomChosen);
    connect(m_btnPrint, &QPushButton::clicked, this, &TfrmPreview::btnPrintClick);
    connect(m_btnExportPdf, &QPushButton::clicked, this, &TfrmPreview::btnExportPdfClick);
    connect(m_btnSavePicture, &QPushButton::clicked, this, &TfrmPreview::btnSavePictureClick);
    connect(m_btnCopyPicture, &QPushButton::clicked, this, &TfrmPreview::btnCopyPictureClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::close);

    resize(1000, 720);
    // Renders once before the window has its final size; showEvent renders again once it is shown.
    showPage(0);
    LanguageHelper::TranslateForm(this);
    // Texts the window composes itself follow a switch of language too.
    auto reword = [this] {
        // Index 0 is always the fit item. Calling showPage rebuilds the page label in the new
        // language and renders again.
        m_cbbZoom->setItemText(0, LanguageHelper::Text(QStringLiteral("整页")));
        showPage(m_page);
    };
    // Uses this as the context object, so the connection ends when the window deletes itself on
    // close.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, reword);
    connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, this, reword);
}

bool TfrmPreview::fitsWholePage() const
{
    // Compares item data, not the index, so the answer does not depend on the order of the items.
    return m_cbbZoom->currentData().toInt() == FitPage;
}

int TfrmPreview::zoomPercent() const
{
    if (!fitsWholePage())
        return m_cbbZoom->currentData().toInt();
    // Returns early so an empty document never indexes pages[m_page].
    if (m_doc.pages.isEmpty())
        return 100;
    // Takes the paper size as millimetres and converts it to pixels at 96 dpi. For example, A4
    // (210×297) is about 794×1123 px, and a 992×692 viewport leaves 984×684 after the margin. The
    // scale is then min(1.24, 0.609) = 0.609, which gives 60%.
    const QSizeF page = m_doc.pages[m_page].paperSize * (96.0 / 25.4); // pixels at 100%
    const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
    const double scale = qMin(room.width() / page.width(), room.height() / page.height());
    // The fitted zoom is kept between 10% and 400%, so a tiny or huge viewport never produces a
    // zero-size or enormous image.
    return qBound(10, int(scale * 100), 400);
}

void TfrmPreview::zoomChosen()
{
    // Stores 0 for the fit item. The constructor reads the value back under the same section and
    // key.
    IniHelper::WriteIniInteger(QStringLiteral("Main"), ZoomKey, m_cbbZoom->currentData().toInt());
    renderCurrent();
}

void TfrmPreview::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Only the fitted zoom depends on the viewport size; with a fixed zoom the image stays as it
    // is.
    if (fitsWholePage())
        renderCurrent();
}

void TfrmPreview::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    renderCurrent();
}

void TfrmPreview::showPage(int index)
{
    // Clamps to the pages that exist. With 3 pages, asking for 5 gives 2 and asking for -1 gives
    // 0. With no pages m_page becomes 0 and the label reads 0 of 0.
    m_page = qBound(0, index, qMax(0, pageCount() - 1));
    m_btnFirst->setEnabled(m_page > 0);
    m_btnPrior->setEnabled(m_page > 0);
    m_btnNext->setEnabled(m_page + 1 < pageCount());
    m_btnLast->setEnabled(m_page + 1 < pageCount());
    m_lblPage->setText(LanguageHelper::Text(QStringLiteral("第 %1 / %2 页")).arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
    renderCurrent();
}

void TfrmPreview::renderCurrent()
{
    if (m_doc.pages.isEmpty()) {
        m_view->clear();
        return;
    }
    const double ratio = devicePixelRatioF();
    // Resolution = 96 × zoom/100 × device pixel ratio. For example, 150% on a screen with ratio 2
    // renders at 288 dpi, so the page stays sharp on high-density displays.
    QImage img = Report::Renderer::renderImage(m_doc.pages[m_page], 96.0 * zoomPercent() / 100.0 * ratio);
    // Tagging the image with the ratio makes the label draw it at logical size. Resizing the label
    // to the logical size lets the scroll area know the page extent.
    img.setDevicePixelRatio(ratio);
    m_view->setPixmap(QPixmap::fromImage(img));
    m_view->resize(img.size() / ratio);
}

void TfrmPreview::stepZoom(int delta)
{
    if (fitsWholePage()) {
        // From the fitted page to the next fixed step in that direction.
        const int now = zoomPercent();
        // Used when no step lies beyond the fitted zoom in that direction. A fit of 40% zooming
        // out lands on 50%, and a fit of 350% zooming in lands on 300%.
        int target = delta > 0 ? m_cbbZoom->count() - 1 : 1;
        for (int i = 1; i < m_cbbZoom->count(); ++i) {
            const int z = m_cbbZoom->itemData(i).toInt();
            // Zooming in takes the first step above the fitted zoom and zooming out takes the last
            // step below it. For example, from a fit of 60%, +1 gives 75% and -1 gives 50%.
            if (delta > 0 && z > now) {
                target = i;
                break;
            }
            if (delta < 0 && z < now)
                target = i;
        }
        m_cbbZoom->setCurrentIndex(target);
        return;
    }
    // From a fixed zoom the index moves by delta but never below 1, so the keys never return to
    // the fit item.
    m_cbbZoom->setCurrentIndex(qBound(1, m_cbbZoom->currentIndex() + delta, m_cbbZoom->count() - 1));
}

void TfrmPreview::keyPressEvent(QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Page Up and Page Down work without Ctrl; Home, End, plus, minus, P, S and C act only with
    // Ctrl. Every other key reaches the base class.
    switch (e->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (ctrl) {
            showPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            showPage(pageCount() - 1);
            return;
        }
        break;
    case Qt::Key_Plus:
    // Key_Equal is accepted as well, so Ctrl with the unshifted plus key also zooms in.
    case Qt::Key_Equal:
        if (ctrl) {
            stepZoom(1);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            stepZoom(-1);
            return;
        }
        break;
    case Qt::Key_P:
        if (ctrl) {
            btnPrintClick();
            return;
        }
        break;
    case Qt::Key_S:
        if (ctrl) {
            if (e->modifiers() & Qt::ShiftModifier)
                btnSavePictureClick();
            else
                btnExportPdfClick();
            return;
        }
        break;
    case Qt::Key_C:
        if (ctrl) {
            btnCopyPictureClick();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e); // Esc closes
}

void TfrmPreview::btnPrintClick()
{
    // The document name falls back to a fixed name when setPdfName was never called or was given
    // an empty string.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_pdfName.isEmpty() ? QStringLiteral("送货单") : m_pdfName);
    if (!printerChooser()(printer, this))
        return;
    QString error;
    // m_sets repeats the whole document; the renderer's error text is shown as it is.
    if (!Report::Renderer::print(m_doc, printer, &error, m_sets))
        ADOHelper::ShowWarningBox(error);
}

void TfrmPreview::btnExportPdfClick()
{
    QString suggested = m_pdfName.isEmpty() ? QStringLiteral("送货单") : m_pdfName;
    // The suggestion is a file in the user's documents folder, built from the same fallback name
    // as printing.
    suggested = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + suggested +
                QStringLiteral(".pdf");
    QString path = pdfChooser()(this, suggested);
    if (path.isEmpty())
        return;
    // The check ignores case, so a name ending in ".PDF" is kept rather than doubled.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    // Export always writes a single set, whatever setPrintSets gave printing. The PDF title is
    // m_pdfName, which may be empty.
    if (Report::Renderer::writePdf(m_doc, path, &error, 1, m_pdfName))
        ADOHelper::ShowDoneBox(QStringLiteral("已导出PDF：%1").arg(path));
    else
        ADOHelper::ShowWarningBox(error);
}

void TfrmPreview::btnSavePictureClick()
{
    // Saving is delegated whole to NotePicture, with the same fallback name as print and export.
    NotePicture::saveWithDialog(m_doc, m_pdfName.isEmpty() ? QStringLiteral("送货单") : m_pdfName, this);
}

void TfrmPreview::btnCopyPictureClick()
{
    // Stays silent when there is no page or the copy fails; only a successful copy is reported.
    if (m_doc.pages.isEmpty() || !NotePicture::copyPage(m_doc.pages[m_page]))
        return;
    // Said in the window, not in a box: the user goes on to paste at once.
    showStatus(LanguageHelper::Message(QStringLiteral("已将第 %1 页复制到剪贴板。").arg(m_page + 1)));
}

void TfrmPreview::showStatus(const QString &said)
{
    // What the layout could not do as asked and pictures that could not be
    // read stay in sight after anything said here.
    QStringList parts;
    // The message comes first and the document's notices follow, each passed through
    // LanguageHelper::Message. For example, a message "A" with notices n1 and n2 becomes
    // "A；n1；n2".
    for (const QString &n : m_doc.notices)
        parts << LanguageHelper::Message(n);
    if (!said.isEmpty())
        parts.prepend(said);
    m_lblStatus->setText(parts.join(QStringLiteral("；")));
    // The label is hidden only when there is no message and no notice.
    m_lblStatus->setVisible(!parts.isEmpty());
}

/*
 * Builds printable documents for one stored delivery note. readNote loads the note's main row, its
 * lines and settings row 1 as the three datasets frxDsMain, frxDsDetail and frxDsSetting. prepare
 * loads the chosen .fr3 template, retitles it when the note is a return, and lays it out with
 * layoutInput. Before templates see them, the main and setting datasets are rewritten by kindView
 * and settingView. preview, print, savePictures, copyPicture and exportPdf each call prepare
 * afresh, and Options are reread from the ini file on every call, so changed settings apply at the
 * next print.
 */
#include "PrintService.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "Clock.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "NotePicture.h"
#include "PrintSettingStore.h"
#include "DeliveryNote.h"
#include "TemplateChoice.h"
#include "report/Fr3Io.h"
#include "report/PictureFile.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "report/ReportRenderer.h"
#include "report/ufrmPreview.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlQuery>

namespace PrintService
{

namespace
{

// The ini section every print key here is read from.
const QString Main = QStringLiteral("Main");

// The settings row as templates see it: a layout that prints ReceiptTitle
// shows the shop's title from 打印设置 while no ReceiptTitle is stored.
Report::DataSet settingView(const Report::DataSet &setting)
{
    const QString receipt = QStringLiteral("ReceiptTitle"), title = QStringLiteral("DeliveryTitle");
    // Only row 0 decides: with no rows, or a non-blank ReceiptTitle there, the dataset is returned
    // as it is. Otherwise every row is copied with ReceiptTitle taking DeliveryTitle's value, so a
    // blank ReceiptTitle and a DeliveryTitle of "X" print "X".
    if (setting.rowCount() == 0 || !setting.value(0, receipt).toString().trimmed().isEmpty())
        return setting;
    QStringList fields = setting.fields();
    // When the column is missing it is appended; when it exists, its value is replaced in place,
    // and the case-insensitive compare below finds it whatever its case.
    if (!setting.hasField(receipt))
        fields << receipt;
    QList<QVariantList> rows;
    for (int r = 0; r < setting.rowCount(); ++r) {
        QVariantList row;
        for (const QString &f : fields)
            row << (f.compare(receipt, Qt::CaseInsensitive) == 0 ? setting.value(r, title) : setting.value(r, f));
        rows << row;
    }
    return Report::DataSet(setting.name(), fields, rows);
}

// The note as templates see it, with its kind in words: NoteTitle
// ("送货单" or "退货单") and KindWord ("退货" for a return, else empty). A
// return's amounts are stored positive and print so; its capital words
// carry the word 退货, so the amount is not read as money owed.
Report::DataSet kindView(const Report::DataSet &main)
{
    QStringList fields = main.fields();
    const QString title = QStringLiteral("NoteTitle"), word = QStringLiteral("KindWord");
    const QString words = QStringLiteral("TotalMoneyBig");
    fields << title << word;
    QList<QVariantList> rows;
    for (int r = 0; r < main.rowCount(); ++r) {
        // NoteKind 1 marks a return; any other value, including a missing or null one that toInt
        // reads as 0, counts as a delivery.
        const bool isReturn = main.value(r, QStringLiteral("NoteKind")).toInt() == 1;
        QVariantList row;
        for (const QString &f : main.fields()) {
            const QVariant v = main.value(r, f);
            // Only the capital-words column gets the prefix; numeric amounts pass through
            // unchanged.
            row << (isReturn && f.compare(words, Qt::CaseInsensitive) == 0
                        ? QVariant(QStringLiteral("退货 ") + v.toString())
                        : v);
        }
        // The two extra values are appended in the same order as the two names added to fields,
        // which keeps each row aligned with its columns.
        row << noteKindName(isReturn ? NoteKind::Return : NoteKind::Delivery)
            << (isReturn ? QStringLiteral("退货") : QString());
        rows << row;
    }
    return Report::DataSet(main.name(), fields, rows);
}

// A return prints under the title 退货单: a fixed caption of a template
// that reads 送货单 (spaced out or after the shop's name) becomes 退货单,
// keeping its spacing. Captions with expressions are left as they are.
void retitleAsReturn(Report::Node *node)
{
    if (auto *memo = node->as<Report::MemoView>()) {
        QString plain = memo->text;
        // Whitespace is removed only for the test; the change below is made on the original text,
        // so spacing such as "送 货 单" survives as "退 货 单".
        plain.remove(QRegularExpression(QStringLiteral("\\s")));
        const QString delivery = noteKindName(NoteKind::Delivery);
        // Three tests: no '[' (an expression), the text ends with the delivery title once spaces
        // are removed, and at most 40 characters, so a long paragraph that happens to end with the
        // word is left alone.
        if (!memo->text.contains(QLatin1Char('[')) && plain.endsWith(delivery) && plain.size() <= 40) {
            // The last occurrence of the title's first character is swapped for the return title's
            // first character; this relies on the two titles differing only in that character, and
            // on the title coming last, even when a shop name comes before it.
            const qsizetype at = memo->text.lastIndexOf(delivery.at(0));
            if (at >= 0)
                memo->text[at] = noteKindName(NoteKind::Return).at(0);
        }
    }
    // Recursion reaches captions in every band and nested object of the template tree.
    for (auto &child : node->children)
        retitleAsReturn(child.get());
}

// A picture named by the settings: skipped when missing, unreadable or too
// large, and then said once in the preview's status line, since the note
// prints without it.
QImage readPicture(const QString &path, const QString &what, QStringList *notices)
{
    // A blank path means no picture is configured and gives a null image without adding a notice.
    if (path.trimmed().isEmpty())
        return QImage();
    QString why;
    const QImage img = Report::readPictureFile(path, QSizeF(), &why);
    if (img.isNull())
        *notices << QStringLiteral("%1图片 %2 未打印：%3").arg(what, QDir::toNativeSeparators(path), why);
    return img;
}

bool readDataSet(const QString &name, const QString &sql, const QVariantList &params, Report::DataSet *out)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!ADOHelper::GetQuery(q, sql, params))
        return false;
    *out = Report::DataSet::fromQuery(name, q, UnprintedFields);
    return true;
}

QString documentName(const QString &deliveryNO)
{
    return QStringLiteral("送货单_%1").arg(deliveryNO);
}

} // namespace

Options readOptions()
{
    Options o;
    o.portrait = IniHelper::ReadIniBool(Main, QStringLiteral("isPortrait"), true);
    const QString copies = IniHelper::ReadIniString(Main, QStringLiteral("PrintCopies"), QStringLiteral("1")).trimmed();
    // Invalid copies text falls back to 1: "0", "100" and "abc" all give 1 set.
    o.sets = PrintSettingStore::isValidCopies(copies) ? copies.toInt() : 1;
    // The first caption is always present; the second and third are added only when enabled, so
    // the list holds one to three captions in that order, and one copy is laid out per caption.
    o.captions << IniHelper::ReadIniString(Main, QStringLiteral("Lian1"), QStringLiteral("① 存根联"));
    if (IniHelper::ReadIniBool(Main, QStringLiteral("isLian2"), false))
        o.captions << IniHelper::ReadIniString(Main, QStringLiteral("Lian2"), QStringLiteral("② 客户联"));
    if (IniHelper::ReadIniBool(Main, QStringLiteral("isLian3"), false))
        o.captions << IniHelper::ReadIniString(Main, QStringLiteral("Lian3"), QStringLiteral("③ 财务联"));
    return o;
}

QString chosenTemplateName()
{
    const QStringList names = GlobalHelper::GetTemplateNames();
    // value() returns an empty string for an out-of-range index, so an empty template folder gives
    // an empty name, which prepare rejects with its own message.
    return names.value(TemplateChoice::chosenIndex(names));
}

Report::LayoutInput layoutInput(const Report::DataSet &main, const Report::DataSet &detail,
                                const Report::DataSet &setting)
{
    Report::LayoutInput in;
    // The order main, detail, setting is kept, and the setting row goes through settingView so a
    // blank receipt title falls back to the delivery title.
    in.dataSets = {main, detail, settingView(setting)};
    const Options o = readOptions();
    in.copyCaptions = o.captions;
    in.orientation = o.portrait ? Report::Orientation::Portrait : Report::Orientation::Landscape;
    in.pictureFolder = AppPaths::dataDir();
    in.today = Clock::today();
    // Both pictures are named in setting row 0; a failed read only adds a status notice, so the
    // note still lays out.
    const QImage logo =
        readPicture(setting.value(0, QStringLiteral("Logo")).toString(), QStringLiteral("标志"), &in.notices);
    const QImage qr =
        readPicture(setting.value(0, QStringLiteral("QRCode")).toString(), QStringLiteral("二维码"), &in.notices);
    // Only readable pictures are registered, so a template object with one of these names stays
    // empty otherwise.
    if (!logo.isNull())
        in.pictures.insert(QStringLiteral("PicLogo"), logo);
    if (!qr.isNull())
        in.pictures.insert(QStringLiteral("picQRCode"), qr);
    return in;
}

bool readNote(const QString &deliveryNO, Report::DataSet *main, Report::DataSet *detail, Report::DataSet *setting)
{
    if (!readDataSet(QStringLiteral("frxDsMain"), QStringLiteral("SELECT * FROM tb_DeliveryMain WHERE DeliveryNO = ?"),
                     {deliveryNO}, main))
        return false;
    // A note that is missing gets its own message here, separate from a failed query.
    if (main->rowCount() == 0) {
        ADOHelper::ShowWarningBox(QStringLiteral("送货单“%1”不存在，可能已被删除，无法打印。").arg(deliveryNO));
        return false;
    }
    *main = kindView(*main);
    // Lines print in the order they were entered, whatever order the database returns.
    return readDataSet(QStringLiteral("frxDsDetail"),
                       QStringLiteral("SELECT * FROM tb_DeliveryDetail WHERE DeliveryNO = ? ORDER BY \"index\", ID"),
                       {deliveryNO}, detail) &&
           readDataSet(QStringLiteral("frxDsSetting"), QStringLiteral("SELECT * FROM tb_PrintSetting WHERE id = 1"), {},
                       setting);
}

QList<QPair<QString, QString>> recentNotes(int limit)
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q;
    q.setForwardOnly(true);
    // ID breaks ties between notes of the same date, so the newest entered comes first; on a
    // failed query the list stays empty.
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT DeliveryNO, CustomerName FROM tb_DeliveryMain "
                                            "ORDER BY DeliveryDate DESC, ID DESC LIMIT ?"),
                             {limit}))
        return out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

std::optional<Report::PreparedReport> prepare(const QString &deliveryNO, const QString &templateName)
{
    // The checks run in order (name, path, note data, template load, layout error, empty result)
    // and the first failure shows one box and returns nullopt, so callers only test the optional.
    if (templateName.trimmed().isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("没有选择打印模板。请在模板目录中放入 .fr3 模板文件后刷新模板列表。"));
        return std::nullopt;
    }
    const QString path = GlobalHelper::TemplatePath(templateName);
    if (path.isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("打印模板名称无效：%1").arg(templateName));
        return std::nullopt;
    }
    Report::DataSet main, detail, setting;
    if (!readNote(deliveryNO, &main, &detail, &setting))
        return std::nullopt;
    Report::Fr3::LoadResult loaded = Report::Fr3::loadFile(path);
    if (!loaded.ok()) {
        ADOHelper::ShowWarningBox(loaded.error);
        return std::nullopt;
    }
    // The template is edited in memory after loading and before layout, so only this document is
    // retitled.
    if (main.value(0, QStringLiteral("NoteKind")).toInt() == 1)
        retitleAsReturn(loaded.document.get());
    const Report::LayoutInput in = layoutInput(main, detail, setting);
    Report::PreparedReport doc = Report::ReportLayout::prepare(*loaded.document, in);
    if (!doc.error.isEmpty()) {
        ADOHelper::ShowWarningBox(
            QStringLiteral("打印模板 %1 无法使用：%2。").arg(QDir::toNativeSeparators(path), doc.error));
        return std::nullopt;
    }
    if (doc.pages.isEmpty()) {
        ADOHelper::ShowWarningBox(QStringLiteral("打印模板“%1”没有产生任何页面。").arg(templateName));
        return std::nullopt;
    }
    return doc;
}

TfrmPreview *preview(const QString &deliveryNO, const QString &templateName, QWidget *parent)
{
    auto doc = prepare(deliveryNO, templateName);
    if (!doc)
        return nullptr;
    // The preview takes the prepared document by move and is shown without blocking; its parent is
    // the given widget.
    auto *w = new TfrmPreview(std::move(*doc), parent);
    // The copies count goes to the preview so its own print button repeats the document that many
    // times.
    w->setPrintSets(readOptions().sets);
    w->setPdfName(documentName(deliveryNO));
    w->show();
    return w;
}

bool print(const QString &deliveryNO, const QString &templateName, QWidget *parent, QPrinter *printer)
{
    auto doc = prepare(deliveryNO, templateName);
    if (!doc)
        return false;
    // The local printer is used only when none is given; a given printer is printed to directly,
    // without the dialog.
    QPrinter own(QPrinter::HighResolution);
    QPrinter *target = printer ? printer : &own;
    target->setDocName(documentName(deliveryNO));
    if (!printer) {
        QPrintDialog dlg(target, parent);
        dlg.setWindowTitle(QStringLiteral("打印"));
        if (dlg.exec() != QDialog::Accepted)
            return false;
    }
    QString error;
    // sets repeats the whole laid-out document PrintCopies times; each copy caption is already
    // part of the pages.
    if (!Report::Renderer::print(*doc, *target, &error, readOptions().sets)) {
        ADOHelper::ShowWarningBox(error);
        return false;
    }
    return true;
}

bool savePictures(const QString &deliveryNO, const QString &templateName, QWidget *parent)
{
    auto doc = prepare(deliveryNO, templateName);
    // A failed prepare skips the save; saveWithDialog also returns false when the user cancels or
    // a page fails.
    return doc && NotePicture::saveWithDialog(*doc, documentName(deliveryNO), parent);
}

bool copyPicture(const QString &deliveryNO, const QString &templateName)
{
    auto doc = prepare(deliveryNO, templateName);
    // Only the first page reaches the clipboard, even for a multi-page note.
    return doc && !doc->pages.isEmpty() && NotePicture::copyPage(doc->pages.first());
}

bool exportPdf(const QString &deliveryNO, const QString &templateName, const QString &path, QWidget *parent)
{
    auto doc = prepare(deliveryNO, templateName);
    if (!doc)
        return false;
    QString target = path;
    if (target.isEmpty()) {
        target = QFileDialog::getSaveFileName(parent, QStringLiteral("导出PDF"),
                                              documentName(deliveryNO) + QStringLiteral(".pdf"),
                                              QStringLiteral("PDF 文件 (*.pdf)"));
        if (target.isEmpty())
            return false;
    }
    QString error;
    // A PDF always holds the document once, whatever PrintCopies says, and documentName is passed
    // along with it.
    if (!Report::Renderer::writePdf(*doc, target, &error, 1, documentName(deliveryNO))) {
        ADOHelper::ShowWarningBox(error);
        return false;
    }
    return true;
}

} // namespace PrintService

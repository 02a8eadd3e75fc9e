#pragma once
#include "report/ReportLayout.h"

#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;
class QWidget;
class TfrmPreview;

// Prints one stored delivery note through a template: reads the note, its
// lines in line order and the print settings back from the database, lays
// out one copy per enabled caption and hands the pages to the preview, the
// printer or a PDF file. Every failure is told to the user in a message box
// naming what is wrong; nothing half-filled is ever printed.
namespace PrintService
{

// Columns no template sees: what goods cost stays off paper, whoever prints.
inline const QStringList UnprintedFields = {QStringLiteral("CostPrice")};

struct Options {
    bool portrait = true;
    int sets = 1;         // PrintCopies: how often the whole document is printed
    QStringList captions; // one per prepared copy, in order
};

// The print keys of Config.ini; a copies value that is no whole number
// from 1 to 99 counts as 1.
Options readOptions();

// The chosen template (DeliveryTemplateName, else DeliveryTemplateIndex in
// the sorted list); the first one when neither names a listed file; empty
// when the folder holds none.
QString chosenTemplateName();

// Everything but the template: the three datasets plus the copy captions,
// orientation and pictures from the settings. The designer's preview lays
// out its sample note with this too.
Report::LayoutInput layoutInput(const Report::DataSet &main, const Report::DataSet &detail,
                                const Report::DataSet &setting);

// The three datasets of a stored note; false after an error box (also when
// the note does not exist).
bool readNote(const QString &deliveryNO, Report::DataSet *main, Report::DataSet *detail, Report::DataSet *setting);

// Number and customer of the newest stored notes, newest first.
QList<QPair<QString, QString>> recentNotes(int limit);

std::optional<Report::PreparedReport> prepare(const QString &deliveryNO, const QString &templateName);

// Opens a non-modal preview; nullptr after an error box.
TfrmPreview *preview(const QString &deliveryNO, const QString &templateName, QWidget *parent = nullptr);

// With printer null the system's print dialog asks where to print.
bool print(const QString &deliveryNO, const QString &templateName, QWidget *parent = nullptr,
           QPrinter *printer = nullptr);

// The note's pages saved as PNG pictures (a save dialog asks where), or
// its first page copied to the clipboard; false after an error box or when
// the user gave up.
bool savePictures(const QString &deliveryNO, const QString &templateName, QWidget *parent = nullptr);
bool copyPicture(const QString &deliveryNO, const QString &templateName);

// With path empty a save dialog asks for the file.
bool exportPdf(const QString &deliveryNO, const QString &templateName, const QString &path = QString(),
               QWidget *parent = nullptr);

} // namespace PrintService

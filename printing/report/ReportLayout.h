#pragma once
#include "DataSet.h"
#include "PreparedReport.h"
#include "ReportModel.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <optional>

namespace Report
{

struct LayoutInput {
    QList<DataSet> dataSets; // by their names, e.g. frxDsMain
    QString detailDataSet = QStringLiteral("frxDsDetail");
    QStringList copyCaptions; // one prepared copy per caption (at least one)
    QString captionObject = QStringLiteral("mmLian");
    QHash<QString, QImage> pictures;        // named picture objects to fill
    QString pictureFolder;                  // where relative picture links of the template start
    // Landscape turns an upright page, portrait a wide one, when the turned
    // page still holds the form's width and one row with its headers and
    // footer (rows then break at the new height); otherwise the page prints
    // as designed with a notice. A page wider than tall is handed to the
    // printer as landscape only when landscape was chosen. Empty: as designed.
    std::optional<Orientation> orientation;
    QStringList notices;                    // passed on to the prepared report
    QDate today;                            // what [Date] prints; empty: the system's date
};

// Printed where a note runs on to another page: at the foot of the page it
// leaves and at the head of the page it continues on.
inline const QString ContinuedText = QStringLiteral("续下页");
inline const QString ContinuationText = QStringLiteral("承上页");

// Turns a template and its data into pages: bands repeat per detail row,
// pages break where the band no longer fits or, for fixed-row masters,
// after every pageMaxRow rows, with the last page padded by the master's
// child band. The footer is never left alone on a page: the last line moves
// with it. The whole note is laid out once per copy caption.
class ReportLayout
{
public:
    // A note of fifty lines in three copies needs a few dozen pages; far
    // more means a template that repeats without end, and laying it out
    // would exhaust memory. Past these the layout stops with an error.
    static constexpr int MaxPages = 1000;
    static constexpr int MaxItems = 100000;

    static PreparedReport prepare(const Document &doc, const LayoutInput &input);

    // The printed form of one object placed with its band's top-left corner
    // at originMm; memo objects show `text`, code objects encode it. The designer draws its objects
    // through this too, so the screen and the printout cannot drift apart.
    // Nothing for a picture without an image or an unknown view.
    static std::optional<PreparedItem> itemFor(const View &view, const QPointF &originMm, const QString &text,
                                               const QImage &picture = QImage());
};

} // namespace Report

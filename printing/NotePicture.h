#pragma once
#include "report/PreparedReport.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// A printed note as pictures, for sending to a customer's phone: each page
// saved as a PNG, or one page put on the clipboard to paste into a chat.
namespace NotePicture
{

// Resolution of the pictures: [Main] PictureDpi, 200 unless set (72–600).
int dpi();

// The files the pages go to when the user picks `chosen`: the name itself
// for one page, name_1.png, name_2.png … for more.
QStringList pageFiles(const QString &chosen, int pages);

// Writes every page as a PNG, each file complete or not there at all; on
// failure the files already written stay and *error says which page failed
// and why. `progress` (pages done, total) returns false to stop.
bool writePages(const Report::PreparedReport &doc, const QString &chosen, QStringList *written, QString *error,
                const std::function<bool(int, int)> &progress = {});

// Asks where to save (suggesting `name`.png in the documents folder), writes
// with a progress box for long documents and says where the files went.
bool saveWithDialog(const Report::PreparedReport &doc, const QString &name, QWidget *parent);

// Puts one page on the clipboard as an image.
bool copyPage(const Report::PreparedPage &page);

// Stand-in for the save dialog, so tests can choose the file.
using PathChooser = std::function<QString(QWidget *, const QString &suggested)>;
void setPathChooser(PathChooser f);

} // namespace NotePicture

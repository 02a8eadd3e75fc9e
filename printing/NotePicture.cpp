/*
 * Turns prepared report pages into PNG pictures, either as files on disk or as one page on the
 * clipboard. saveWithDialog gets a path from a replaceable chooser, pageFiles turns it into one
 * file name per page, and writePages renders each page at the configured resolution into memory
 * before writing it out through SafeWrite. A progress callback runs between pages, so the dialog
 * can show how far saving has got and stop it. The chooser is a function-local static, so
 * setPathChooser replaces it for every later save.
 */
#include "NotePicture.h"

#include "ADOHelper.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "SafeWrite.h"
#include "report/ReportRenderer.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImageWriter>
#include <QProgressDialog>
#include <QStandardPaths>

namespace NotePicture
{

namespace
{

PathChooser &chooser()
{
    // The default chooser asks with a save dialog filtered to PNG files, starting at the suggested
    // path.
    static PathChooser f = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, LanguageHelper::Text(QStringLiteral("保存为图片")), suggested,
                                            LanguageHelper::Text(QStringLiteral("PNG 图片 (*.png)")));
    };
    // A reference is returned so setPathChooser can overwrite the static in place; a replacement
    // stays in effect until it is set again.
    return f;
}

// A note number may hold characters a file name cannot.
QString fileNameOf(const QString &name)
{
    // When trimming and cleaning leave nothing, the fixed fallback name is used, so the suggested
    // path never shrinks to a bare ".png".
    const QString n = GlobalHelper::FileNameFrom(name.trimmed());
    return n.isEmpty() ? QStringLiteral("送货单") : n;
}

} // namespace

void setPathChooser(PathChooser f)
{
    chooser() = std::move(f);
}

int dpi()
{
    // Out-of-range values are clamped, not rejected: 50 gives 72, 1200 gives 600, and a missing
    // key gives 200.
    return qBound(72, IniHelper::ReadIniInteger(QStringLiteral("Main"), QStringLiteral("PictureDpi"), 200), 600);
}

QStringList pageFiles(const QString &chosen, int pages)
{
    QString base = chosen;
    // The extension is dropped case-insensitively, so "a.PNG" with three pages gives a_1.png,
    // a_2.png and a_3.png rather than "a.PNG_1.png"; a name without the extension gets it added.
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        base.chop(4);
    // Zero or negative counts also give a single name; writePages never calls this with zero.
    if (pages <= 1)
        return {base + QStringLiteral(".png")};
    QStringList files;
    for (int i = 1; i <= pages; ++i)
        files << QStringLiteral("%1_%2.png").arg(base).arg(i);
    return files;
}

bool writePages(const Report::PreparedReport &doc, const QString &chosen, QStringList *written, QString *error,
                const std::function<bool(int, int)> &progress)
{
    const int pages = int(doc.pages.size());
    // An empty document fails before any file name is worked out or any file is touched.
    if (pages == 0) {
        *error = QStringLiteral("没有可保存的页面");
        return false;
    }
    const QStringList files = pageFiles(chosen, pages);
    const int resolution = dpi();
    for (int i = 0; i < pages; ++i) {
        // Progress is checked before each page is rendered, so a cancel stops ahead of page i and
        // keeps pages 0..i-1 on disk; error stays unset.
        if (progress && !progress(i, pages))
            return false;
        // Encoding into memory first means a PNG failure leaves nothing behind for this page; only
        // complete bytes are handed to the file write.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter png(&buffer, "png");
        if (!png.write(Report::Renderer::renderImage(doc.pages[i], resolution))) {
            *error = QStringLiteral("第 %1 页无法生成图片：%2").arg(i + 1).arg(png.errorString());
            return false;
        }
        QString why;
        if (!SafeWrite::writeFile(files[i], bytes, SafeWrite::Access::Shared, &why)) {
            *error = QStringLiteral("无法保存“%1”：%2").arg(QDir::toNativeSeparators(files[i]), why);
            return false;
        }
        // Only pages fully saved are listed, in page order, so the caller can say how many
        // pictures survive a later failure.
        if (written)
            *written << files[i];
    }
    // The closing call with done equal to total lets a progress bar reach its maximum.
    if (progress)
        progress(pages, pages);
    return true;
}

bool saveWithDialog(const Report::PreparedReport &doc, const QString &name, QWidget *parent)
{
    const QString suggested = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                              QLatin1Char('/') + fileNameOf(name) + QStringLiteral(".png");
    const QString chosen = chooser()(parent, suggested);
    if (chosen.isEmpty())
        return false;
    // A page takes a moment to render and pack at print resolution: a
    // longer document shows how far it is and can be stopped.
    QProgressDialog box(LanguageHelper::Text(QStringLiteral("正在保存图片…")),
                        LanguageHelper::Text(QStringLiteral("取消")), 0, int(doc.pages.size()), parent);
    box.setObjectName(QStringLiteral("dlgPictureProgress"));
    box.setWindowModality(Qt::WindowModal);
    // The box only appears if saving takes longer than 800 ms, so a one-page note usually finishes
    // without it.
    box.setMinimumDuration(800);
    QStringList written;
    QString error;
    // Events are pumped inside the synchronous loop so the cancel button can be clicked; returning
    // false from here stops writePages without setting error.
    const bool ok = writePages(doc, chosen, &written, &error, [&box](int done, int) {
        box.setValue(done);
        QApplication::processEvents();
        return !box.wasCanceled();
    });
    box.close();
    // error is set only on a real failure, so this branch separates failure from a cancel; for
    // example, a failure on page 3 of 5 reports that 2 pictures were kept.
    if (!ok && !error.isEmpty()) {
        ADOHelper::ShowWarningBox(written.isEmpty()
                                      ? error
                                      : QStringLiteral("%1\n已保存的 %2 张图片保留。").arg(error).arg(written.size()));
        return false;
    }
    if (!ok)
        return false; // stopped by the user; what was saved stays
    // With several files, only the first path is named, followed by the count.
    ADOHelper::ShowDoneBox(written.size() == 1
                               ? QStringLiteral("已保存图片：%1").arg(QDir::toNativeSeparators(written.first()))
                               : QStringLiteral("已保存 %1 张图片：%2 等").arg(written.size())
                                     .arg(QDir::toNativeSeparators(written.first())));
    return true;
}

bool copyPage(const Report::PreparedPage &page)
{
    QClipboard *clip = QGuiApplication::clipboard();
    // There may be no clipboard, for instance when no GUI application is running; that case gives
    // false rather than a crash.
    if (!clip)
        return false;
    clip->setImage(Report::Renderer::renderImage(page, dpi()));
    return true;
}

} // namespace NotePicture

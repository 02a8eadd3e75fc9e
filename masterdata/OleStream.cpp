// The compound-file access lives apart: glib's headers use names that Qt
// defines as macros, so nothing of Qt is included before them.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include "XlsRecords.h"

#include <QByteArray>
#include <QFile>

namespace XlsRecords
{

bool ReadWorkbookStream(const QString &path, QByteArray *out)
{
    // A workbook stream is never larger than the file; this only keeps a
    // lying directory from asking for more.
    constexpr gsf_off_t MaxStream = 512LL * 1024 * 1024;
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(initialised);
    GError *err = nullptr;
    GsfInput *file = gsf_input_stdio_new(QFile::encodeName(path).constData(), &err);
    if (!file) {
        g_clear_error(&err);
        return false;
    }
    GsfInfile *ole = gsf_infile_msole_new(file, &err);
    g_object_unref(file);
    if (!ole) {
        g_clear_error(&err);
        return false;
    }
    GsfInput *stream = gsf_infile_child_by_name(ole, "Workbook");
    if (!stream)
        stream = gsf_infile_child_by_name(ole, "Book");
    bool ok = false;
    if (stream) {
        const gsf_off_t size = gsf_input_size(stream);
        if (size > 0 && size <= MaxStream) {
            out->resize(qsizetype(size));
            ok = gsf_input_read(stream, size_t(size), reinterpret_cast<guint8 *>(out->data())) != nullptr;
        }
        g_object_unref(stream);
    }
    g_object_unref(ole);
    return ok;
}

} // namespace XlsRecords

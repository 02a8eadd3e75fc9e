/*
 * Decodes text bytes by first looking for a UTF-8 or UTF-16 byte-order mark, then trying strict
 * UTF-8, then falling back to GB18030 through iconv, and reports which one was used. encode()
 * always writes UTF-8, adding the mark only when the original had one, so UTF-16 and GB18030
 * sources are written back as plain UTF-8.
 */
#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace TextCodec {

namespace {

QString fromGb18030(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    // When iconv cannot open this conversion, the bytes are read as Latin-1 so the text still
    // arrives, one character per byte.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    // Starts at twice the input plus some slack; a full buffer (E2BIG) doubles it below.
    QByteArray out(bytes.size() * 2 + 16, '\0');
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            if (errno == E2BIG) {
                // The offset is taken before resizing because the resize may move the buffer and
                // leave outPtr pointing at freed memory.
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            // An undecodable byte becomes U+FFFD rather than ending the read.
            ++in;
            --inLeft;
            static const char repl[] = "\xEF\xBF\xBD";
            // The three bytes of U+FFFD are copied by hand, so room is made first when fewer than
            // three remain.
            if (outLeft < 3) {
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() + 64);
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
            }
            memcpy(outPtr, repl, 3);
            outPtr += 3;
            outLeft -= 3;
        }
    }
    iconv_close(cd);
    // Cuts off the unused tail, leaving only the bytes iconv and the replacements wrote.
    out.truncate(outPtr - out.data());
    return QString::fromUtf8(out);
}

} // namespace

QString decode(const QByteArray &bytes, Encoding *detected)
{
    auto set = [&](Encoding e) { if (detected) *detected = e; };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        set(Encoding::Utf8Bom);
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE")) {
        set(Encoding::Utf16LE);
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        set(Encoding::Utf16BE);
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes.mid(2));
    }
    // Stateless strict decoding: any invalid sequence, such as a GBK byte pair, marks the whole
    // input as not UTF-8, while pure ASCII passes and is reported as Utf8.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString s = utf8(bytes);
    if (!utf8.hasError()) {
        set(Encoding::Utf8);
        return s;
    }
    set(Encoding::Gb18030);
    return fromGb18030(bytes);
}

QByteArray encode(const QString &text, Encoding original)
{
    QByteArray out = text.toUtf8();
    if (original == Encoding::Utf8Bom)
        out.prepend("\xEF\xBB\xBF");
    return out;
}

} // namespace TextCodec

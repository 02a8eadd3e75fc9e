#pragma once
#include <QByteArray>
#include <QString>

// Text files carried over from Windows installations arrive as UTF-8, UTF-16
// with a byte-order mark, or GBK/GB18030; all of them read the same here.
namespace TextCodec {

enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Gb18030 };

QString decode(const QByteArray &bytes, Encoding *detected = nullptr);

// Writes back UTF-8, keeping a byte-order mark if the file had one.
QByteArray encode(const QString &text, Encoding original);

} // namespace TextCodec

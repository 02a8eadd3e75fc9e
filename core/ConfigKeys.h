#pragma once
#include <QString>
#include <QList>

// Every key of section Main with the text a fresh installation starts with.
namespace ConfigKeys {

struct Entry {
    QString key;
    QString (*makeDefault)();
    QString fixed;
    QString defaultValue() const { return makeDefault ? makeDefault() : fixed; }
};

const QList<Entry> &mainEntries();

// The backup folder a fresh installation uses: the traditional folder name,
// placed in the user's home folder since there is no D: drive here.
QString defaultBackupFolder();

// The backup folder the settings name. A path that means nothing here — a
// Windows drive path carried over from an old installation, or any relative
// path, which would land wherever the program was started — gives way to the
// default folder.
QString backupFolderSetting();

inline const char *const Main = "Main";

} // namespace ConfigKeys

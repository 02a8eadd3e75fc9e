#pragma once
#include <QString>

#include <optional>

// Reads and writes what the print settings window edits: row 1 of
// tb_PrintSetting and the print keys of Config.ini. Windows hold no SQL.
namespace PrintSettingStore
{

struct BaseSettings {
    QString logo;
    QString qrCode;
    QString deliveryTitle;
    QString bottomRemark;
};

struct CopySettings {
    bool portrait = true;
    QString printCopies = QStringLiteral("1");
    bool lian2 = false;
    bool lian3 = false;
    QString lian1 = QStringLiteral("①存根联");
    QString lian2Text = QStringLiteral("②客户联");
    QString lian3Text = QStringLiteral("③财务联");
};

// nullopt when there is no row 1 (or the query failed, after its box).
std::optional<BaseSettings> loadBase();

enum class SaveResult { Saved, NoRow, Failed };
SaveResult saveBase(const BaseSettings &s);

CopySettings loadCopies();
// One atomic rewrite of the settings file; false when it could not be written.
bool saveCopies(const CopySettings &s);

// A copies value the program accepts: a whole number from 1 to 99.
bool isValidCopies(const QString &text);

} // namespace PrintSettingStore

#pragma once
#include <QObject>
#include <QString>

// Tells the open windows that the texts they show are out of date: another
// language was chosen, or an entry of the language in use was reworded.
// TranslateForm subscribes every window it translates, so windows follow a
// switch at once without code of their own; a window with more to do (the
// custom text window reloads its list) connects to the signals as well.
class LanguageNotifier : public QObject
{
    Q_OBJECT
public:
    static LanguageNotifier *instance();

signals:
    // GlobalHelper::CurrentLanguage is now name.
    void languageChanged(const QString &name);
    // The file of the language in use changed; windows look their texts up again.
    void textsChanged();

private:
    LanguageNotifier() = default;
};

/*
 * A fixed-size window for editing how note numbers are formed: an optional custom prefix, an
 * optional date part and a counter, kept separately for deliveries and returns as chosen in the
 * combo box. FormShow loads the chosen kind's settings into the fields. Every toggle or text
 * change reruns chkNOPreCustomClick, which enables the fields and rebuilds the preview as prefix,
 * date and counter. The counter takes only digits, blocked at the key by eventFilter and after
 * pastes by edtBeginNumEdited against m_beginNumAccepted. btnSaveClick checks the prefix and then
 * the counter, writes the settings and emits the new number, while fitTexts widens the layout for
 * longer translated captions.
 */
#include "ufrmDeliveryNO.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "Clock.h"
#include "DeliveryNumber.h"
#include "LanguageHelper.h"
#include "LanguageNotifier.h"
#include "StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <initializer_list>

using namespace GlobalHelper;

namespace
{

// T needs setText, so this serves labels, check boxes and buttons; the caption doubles as the
// accessible name.
template <typename T> T *make(QWidget *parent, const char *name, const QString &text)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setText(text);
    w->setAccessibleName(text);
    return w;
}

// The accessible name comes from the field's label, since the field's own text is its value.
QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &text, const QString &label)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setText(text);
    e->setAccessibleName(label);
    return e;
}

// Counts every character outside ASCII 0–9, so full-width digits count like letters: "A001" gives
// 1.
int nonDigitCount(const QString &s)
{
    int n = 0;
    for (QChar c : s)
        n += (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? 0 : 1;
    return n;
}

} // namespace

TfrmDeliveryNO::TfrmDeliveryNO(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDeliveryNO"));
    setWindowTitle(QStringLiteral("送货单号"));
    setAccessibleName(windowTitle());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(420, 312);

    gb1 = new QGroupBox(this);
    gb1->setObjectName(QStringLiteral("gb1"));
    gb1->setGeometry(8, 8, 404, 230);

    lbl1 = make<QLabel>(gb1, "lbl1", QStringLiteral("注意: 送货单号不允许出现重复！"));
    lbl1->move(36, 28);
    lbl1->adjustSize();

    cbbNoteKind = new QComboBox(gb1);
    cbbNoteKind->setObjectName(QStringLiteral("cbbNoteKind"));
    cbbNoteKind->addItems({noteKindName(NoteKind::Delivery), noteKindName(NoteKind::Return)});
    cbbNoteKind->setAccessibleName(QStringLiteral("单据类型"));
    cbbNoteKind->setGeometry(289, 22, 80, 28);
    LanguageHelper::TranslateItems(cbbNoteKind); // chosen by position

    chkNOPreCustom = make<QCheckBox>(gb1, "chkNOPreCustom", QStringLiteral("自定义前缀"));
    chkNOPreCustom->setGeometry(36, 60, 104, 22);
    edtNOPreCustom = makeEdit(gb1, "edtNOPreCustom", QStringLiteral("A"), QStringLiteral("自定义前缀"));
    edtNOPreCustom->setGeometry(154, 56, 215, 29);

    chkNOPreDate = make<QCheckBox>(gb1, "chkNOPreDate", QStringLiteral("加日期前缀"));
    chkNOPreDate->setGeometry(36, 96, 104, 22);
    edtNOPreDate = makeEdit(gb1, "edtNOPreDate", QStringLiteral("A"), QStringLiteral("加日期前缀"));
    edtNOPreDate->setGeometry(154, 92, 215, 29);
    // Filled with today's date part by FormShow; only its check box decides whether it goes into
    // the number.
    edtNOPreDate->setReadOnly(true);

    lbl2 = make<QLabel>(gb1, "lbl2", QStringLiteral("自定义起始数"));
    lbl2->move(36, 131);
    lbl2->adjustSize();
    edtBeginNum = makeEdit(gb1, "edtBeginNum", QStringLiteral("0000001"), QStringLiteral("自定义起始数"));
    edtBeginNum->setGeometry(154, 126, 215, 29);
    // Key presses on the counter reach eventFilter first.
    edtBeginNum->installEventFilter(this);
    // Seeds the last accepted counter, which edtBeginNumEdited compares pastes against.
    m_beginNumAccepted = edtBeginNum->text();
    lbl2->setBuddy(edtBeginNum);

    lbl3 = make<QLabel>(gb1, "lbl3", QStringLiteral("最终编号预览"));
    lbl3->move(36, 163);
    lbl3->adjustSize();
    lblPreview = make<QLabel>(gb1, "lblPreview", QStringLiteral("A0000001"));
    lblPreview->setAccessibleName(QStringLiteral("最终编号预览"));
    QFont bold = lblPreview->font();
    bold.setBold(true);
    lblPreview->setFont(bold);
    // Wide enough for a long prefix, date and counter; the text may change
    // with every key press.
    lblPreview->setGeometry(154, 163, 240, lbl3->height());
    lblPreview->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lblMsg = make<QLabel>(gb1, "lblMsg", QStringLiteral("提示"));
    lblMsg->setAccessibleName(QStringLiteral("状态"));
    lblMsg->setGeometry(36, 195, 360, lbl3->height());

    btnSave = make<QPushButton>(this, "btnSave", QStringLiteral("保存"));
    btnSave->setGeometry(146, 270, 90, 26);

    tmrAutoHideMsg = new QTimer(this);
    tmrAutoHideMsg->setObjectName(QStringLiteral("tmrAutoHideMsg"));
    m_status = new StatusLine(lblMsg, tmrAutoHideMsg, QStringLiteral("提示:"));

    setTabOrder(chkNOPreCustom, edtNOPreCustom);
    setTabOrder(edtNOPreCustom, chkNOPreDate);
    setTabOrder(chkNOPreDate, edtBeginNum);
    setTabOrder(edtBeginNum, btnSave);

    connect(chkNOPreCustom, &QCheckBox::toggled, this, &TfrmDeliveryNO::chkNOPreCustomClick);
    connect(chkNOPreDate, &QCheckBox::toggled, this, &TfrmDeliveryNO::chkNOPreCustomClick);
    connect(edtNOPreCustom, &QLineEdit::textChanged, this, &TfrmDeliveryNO::chkNOPreCustomClick);
    connect(edtNOPreDate, &QLineEdit::textChanged, this, &TfrmDeliveryNO::chkNOPreCustomClick);
    connect(edtBeginNum, &QLineEdit::textChanged, this, &TfrmDeliveryNO::chkNOPreCustomClick);
    // textEdited comes only from the user, not from setText, so restoring the accepted text in
    // edtBeginNumEdited does not call it again.
    connect(edtBeginNum, &QLineEdit::textEdited, this, &TfrmDeliveryNO::edtBeginNumEdited);
    connect(btnSave, &QPushButton::clicked, this, &TfrmDeliveryNO::btnSaveClick);
    // Switching the kind reloads that kind's stored settings, dropping unsaved edits in the
    // fields.
    connect(cbbNoteKind, &QComboBox::activated, this, &TfrmDeliveryNO::FormShow);

    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    // Sets the enabled states and the preview from the default texts before any settings are
    // loaded.
    chkNOPreCustomClick();
    LanguageHelper::TranslateForm(this);
    fitTexts();
    // Captions may change width after a language switch, so the layout is redone.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, &TfrmDeliveryNO::fitTexts);
    connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, this, &TfrmDeliveryNO::fitTexts);
}

// The places above suit the Chinese captions. Another wording gets a wider
// caption column and window, so no caption is cut; the window stays fixed in
// size otherwise.
void TfrmDeliveryNO::fitTexts()
{
    const int left = 36;
    // A caption that fits the room before the fields keeps the usual column
    // (its size hint carries a few pixels of margin).
    int widest = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{chkNOPreCustom, chkNOPreDate, lbl2, lbl3})
        widest = std::max(widest, w->sizeHint().width());
    // The room before the fields is 154 − 36 − 10 = 108. A widest hint of 120 gives captions 120
    // and fieldX max(154, 166) = 166; a hint of 100 keeps 104 and fieldX 154.
    const int captions = widest > 154 - left - 10 ? widest : 104;
    const int fieldX = std::max(154, left + captions + 10);
    const int fieldW = 215;
    // The kind choice shares the first row with the note, ending where the
    // fields end.
    const int kindW = cbbNoteKind->sizeHint().width();
    // The box is the usual 404, the fields plus a 35 margin, or the first row's note, gap and
    // combo box, whichever is widest; fieldX 166 gives 166 + 215 + 35 = 416.
    const int boxW =
        std::max({404, fieldX + fieldW + 35, left + lbl1->sizeHint().width() + 8 + kindW + 35});
    for (QWidget *w : std::initializer_list<QWidget *>{chkNOPreCustom, chkNOPreDate})
        w->resize(captions, w->height());
    lbl1->adjustSize();
    lbl2->adjustSize();
    lbl3->adjustSize();
    for (QLineEdit *e : {edtNOPreCustom, edtNOPreDate, edtBeginNum})
        e->setGeometry(fieldX, e->y(), fieldW, e->height());
    lblPreview->setGeometry(fieldX, lblPreview->y(), boxW - fieldX - 10, lblPreview->height());
    // Its right edge is 35 in from the box, where the fields end.
    cbbNoteKind->setGeometry(boxW - 35 - kindW, cbbNoteKind->y(), kindW, cbbNoteKind->height());
    lblMsg->resize(boxW - 2 * left + 8, lblMsg->height());
    gb1->resize(boxW, gb1->height());
    const int buttonW = std::max(90, btnSave->sizeHint().width());
    // Its usual centre (x 191), moved by half of what the box grew.
    btnSave->setGeometry(191 + (boxW - 404) / 2 - buttonW / 2, btnSave->y(), buttonW, btnSave->height());
    // The 16 covers the box's 8-pixel margin on both sides; the height is unchanged.
    setFixedSize(boxW + 16, 312);
}

void TfrmDeliveryNO::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A restore from the task bar is spontaneous and must not drop edits.
    if (!event->spontaneous())
        FormShow();
}

void TfrmDeliveryNO::FormShow()
{
    // The date field always shows today's date part, whatever the stored flag says.
    const DeliveryNOSettings s = ReadDeliveryNOSettings(kind());
    edtNOPreDate->setText(DeliveryNODatePart(Clock::today()));
    edtNOPreCustom->setText(s.prefix);
    // An empty stored prefix is what an unchecked prefix saves as, so the check box follows it.
    chkNOPreCustom->setChecked(!s.prefix.isEmpty());
    chkNOPreDate->setChecked(s.useDate);
    edtBeginNum->setText(s.counter);
    // Taken as accepted directly, since setText runs no edit check: a hand-edited counter holding
    // letters can be shown and shortened but gain no more letters.
    m_beginNumAccepted = s.counter;
    chkNOPreCustomClick();

    // Hand-edited settings are shown as they are, with what needs mending.
    QString problem = CheckCounterText(s.counter);
    if (problem.isEmpty())
        problem = CheckPrefixText(s.prefix);
    if (!problem.isEmpty())
        m_status->show(problem);
    edtBeginNum->setFocus();
}

NoteKind TfrmDeliveryNO::kind() const
{
    // Index 1 is the return kind, as added; anything else is a delivery.
    return cbbNoteKind->currentIndex() == 1 ? NoteKind::Return : NoteKind::Delivery;
}

void TfrmDeliveryNO::chkNOPreCustomClick()
{
    edtNOPreCustom->setEnabled(chkNOPreCustom->isChecked());
    edtNOPreDate->setEnabled(chkNOPreDate->isChecked());
    // Trimmed as btnSaveClick stores the parts, and unchecked parts drop out: prefix "A", date off
    // and counter "0000001" preview "A0000001".
    const QString preview = (chkNOPreCustom->isChecked() ? edtNOPreCustom->text().trimmed() : QString()) +
                            (chkNOPreDate->isChecked() ? edtNOPreDate->text().trimmed() : QString()) +
                            edtBeginNum->text().trimmed();
    lblPreview->setText(preview);
    LanguageHelper::SetDataToolTip(lblPreview, preview); // a long number may not fit the label
}

bool TfrmDeliveryNO::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtBeginNum && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Only digits may be typed; editing and movement keys carry no
        // printable text, and shortcuts (select all, paste) pass through.
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // isPrint passes control text such as Backspace's. Any printable non-digit, a full-width
        // digit included, blocks the whole key text.
        if (!shortcut && !text.isEmpty() && text.at(0).isPrint() && nonDigitCount(text) > 0)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmDeliveryNO::edtBeginNumEdited(const QString &text)
{
    // A paste or drop that brings letters in is undone; deleting from a
    // counter that already held letters stays possible.
    if (nonDigitCount(text) > nonDigitCount(m_beginNumAccepted)) {
        const int cursor = edtBeginNum->cursorPosition();
        edtBeginNum->setText(m_beginNumAccepted);
        // Clamped because the restored text may be shorter than where the cursor stood.
        edtBeginNum->setCursorPosition(qMin(cursor, int(m_beginNumAccepted.size())));
        return;
    }
    m_beginNumAccepted = text;
}

void TfrmDeliveryNO::btnSaveClick()
{
    DeliveryNOSettings s;
    // An unchecked prefix is stored empty, which FormShow reads back as unchecked.
    s.prefix = chkNOPreCustom->isChecked() ? edtNOPreCustom->text().trimmed() : QString();
    s.useDate = chkNOPreDate->isChecked();
    s.counter = edtBeginNum->text().trimmed();

    // The prefix is checked first and takes the focus; the counter is checked only when the prefix
    // passes.
    QString problem = CheckPrefixText(s.prefix);
    QWidget *focus = edtNOPreCustom;
    if (problem.isEmpty()) {
        problem = CheckCounterText(s.counter);
        focus = edtBeginNum;
    }
    if (!problem.isEmpty()) {
        m_status->show(problem);
        focus->setFocus();
        return;
    }
    if (!WriteDeliveryNOSettings(s, kind())) {
        // The status line fades within seconds; a lost setting must not.
        m_status->show(QStringLiteral("提示: 保存失败，无法写入配置文件！"));
        ADOHelper::ShowWarningBox(
            QStringLiteral("无法写入配置文件：%1\n送货单号设置没有保存，请检查该文件是否只读或磁盘已满。")
                .arg(QDir::toNativeSeparators(AppPaths::configFile())));
        return;
    }
    // Emitted only after a successful write, with the number the saved settings now produce for
    // this kind.
    emit deliveryNumberChanged(MakeDeliveryNO(kind()));
    m_status->show(QStringLiteral("提示: 保存成功！"));
}

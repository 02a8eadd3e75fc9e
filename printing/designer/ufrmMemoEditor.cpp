/*
 * Edits one memo text object in a dialog. The constructor clones the given memo, fills the text,
 * font, alignment, frame, format and geometry controls from it, and keeps the clone unchanged.
 * result() then makes a second clone and writes the controls' values over it. Because the kept
 * clone is the baseline for comparison, values the user did not touch stay exactly as stored: line
 * endings, the exact font height and the frame width. A field chosen in the FieldTree is inserted
 * at the text cursor, and the format presets are refilled whenever the format category changes.
 */
#include "ufrmMemoEditor.h"

#include "DialogButtons.h"

#include "FieldTree.h"
#include "GeometryBox.h"
#include "LanguageHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace Designer
{

namespace
{

// The buddy lets the label's mnemonic move focus to the control it names.
QLabel *label(const QString &name, const QString &text, QWidget *buddy)
{
    auto *l = named(new QLabel(text), name, text);
    l->setBuddy(buddy);
    return l;
}

QComboBox *combo(const QString &name, const QString &caption, const QStringList &items)
{
    auto *c = named(new QComboBox, name, caption);
    c->addItems(items);
    return c;
}

} // namespace

// The clone of a MemoView is cast back to MemoView. m_memo is never edited afterwards, so result()
// can compare each control against the values the memo was opened with.
TfrmMemoEditor::TfrmMemoEditor(const Report::MemoView &memo, QWidget *parent)
    : QDialog(parent), m_memo(static_cast<Report::MemoView *>(memo.clone().release()))
{
    setObjectName(QStringLiteral("frmMemoEditor"));
    setWindowTitle(QStringLiteral("编辑文本"));

    m_geometry = new GeometryBox;
    m_geometry->setValues(memo.name, memo.geometry);

    QString shown = memo.text;
    // CR LF and lone CR are both turned into LF for the editor, so "A\r\nB\rC" is shown as three
    // lines; result() repeats this normalization before comparing.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mmText = named(new QPlainTextEdit(shown), QStringLiteral("mmText"), QStringLiteral("文本内容"));
    // Tab moves focus to the next control instead of typing a tab into the text.
    mmText->setTabChangesFocus(true);
    m_fields = new FieldTree;
    connect(m_fields, &FieldTree::fieldChosen, this, &TfrmMemoEditor::insertField);
    auto *textBox = named(new QGroupBox(QStringLiteral("文本（双击右侧字段插入到光标处）")), QStringLiteral("grpText"),
                          QStringLiteral("文本"));
    auto *split = new QSplitter(textBox);
    split->addWidget(mmText);
    split->addWidget(m_fields);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    (new QVBoxLayout(textBox))->addWidget(split);

    // ---- font ----
    cbbFont = named(new QFontComboBox, QStringLiteral("cbbFont"), QStringLiteral("字体"));
    cbbFont->setEditable(true);
    cbbFont->setCurrentText(memo.font.family); // template fonts this machine lacks stay named
    edtFontSize = named(new QDoubleSpinBox, QStringLiteral("edtFontSize"), QStringLiteral("字号"));
    edtFontSize->setRange(4, 96);
    edtFontSize->setDecimals(1);
    edtFontSize->setSuffix(QStringLiteral(" 磅"));
    edtFontSize->setValue(memo.font.pointSize());
    chkBold = named(new QCheckBox(QStringLiteral("粗体")), QStringLiteral("chkBold"), QStringLiteral("粗体"));
    chkItalic = named(new QCheckBox(QStringLiteral("斜体")), QStringLiteral("chkItalic"), QStringLiteral("斜体"));
    chkUnderline =
        named(new QCheckBox(QStringLiteral("下划线")), QStringLiteral("chkUnderline"), QStringLiteral("下划线"));
    // Style bits: 1 is bold, 2 italic, 4 underline. Bit 8 has no check box here, and result()
    // carries it over from the original.
    chkBold->setChecked(memo.font.style & 1);
    chkItalic->setChecked(memo.font.style & 2);
    chkUnderline->setChecked(memo.font.style & 4);
    auto *fontBox = named(new QGroupBox(QStringLiteral("字体")), QStringLiteral("grpFont"), QStringLiteral("字体"));
    auto *fg = new QGridLayout(fontBox);
    fg->addWidget(label(QStringLiteral("lblFont"), QStringLiteral("字体"), cbbFont), 0, 0);
    fg->addWidget(cbbFont, 0, 1, 1, 3);
    fg->addWidget(label(QStringLiteral("lblFontSize"), QStringLiteral("字号"), edtFontSize), 1, 0);
    fg->addWidget(edtFontSize, 1, 1);
    auto *styles = new QHBoxLayout;
    styles->addWidget(chkBold);
    styles->addWidget(chkItalic);
    styles->addWidget(chkUnderline);
    fg->addLayout(styles, 1, 2, 1, 2);

    // ---- alignment ----
    cbbHAlign =
        combo(QStringLiteral("cbbHAlign"), QStringLiteral("水平对齐"),
              {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中"), QStringLiteral("两端对齐")});
    // The combo index is used directly as the enum value, so the item order must match HAlign. The
    // same holds for VAlign and FormatKind below.
    cbbHAlign->setCurrentIndex(int(memo.hAlign));
    cbbVAlign = combo(QStringLiteral("cbbVAlign"), QStringLiteral("垂直对齐"),
                      {QStringLiteral("顶端"), QStringLiteral("底端"), QStringLiteral("居中")});
    cbbVAlign->setCurrentIndex(int(memo.vAlign));
    cbbRotation = combo(QStringLiteral("cbbRotation"), QStringLiteral("旋转"),
                        {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")});
    // Index is the rotation divided by 90, so 90 selects index 1 and 270 selects index 3.
    cbbRotation->setCurrentIndex(memo.rotation / 90);
    chkWordWrap =
        named(new QCheckBox(QStringLiteral("自动换行")), QStringLiteral("chkWordWrap"), QStringLiteral("自动换行"));
    chkWordWrap->setChecked(memo.wordWrap);
    auto *alignBox = named(new QGroupBox(QStringLiteral("对齐")), QStringLiteral("grpAlign"), QStringLiteral("对齐"));
    auto *ag = new QGridLayout(alignBox);
    ag->addWidget(label(QStringLiteral("lblHAlign"), QStringLiteral("水平"), cbbHAlign), 0, 0);
    ag->addWidget(cbbHAlign, 0, 1);
    ag->addWidget(label(QStringLiteral("lblVAlign"), QStringLiteral("垂直"), cbbVAlign), 0, 2);
    ag->addWidget(cbbVAlign, 0, 3);
    ag->addWidget(label(QStringLiteral("lblRotation"), QStringLiteral("旋转"), cbbRotation), 1, 0);
    ag->addWidget(cbbRotation, 1, 1);
    ag->addWidget(chkWordWrap, 1, 2, 1, 2);

    // ---- frame ----
    chkFrameLeft = named(new QCheckBox(QStringLiteral("左")), QStringLiteral("chkFrameLeft"), QStringLiteral("左边框"));
    chkFrameTop = named(new QCheckBox(QStringLiteral("上")), QStringLiteral("chkFrameTop"), QStringLiteral("上边框"));
    chkFrameRight =
        named(new QCheckBox(QStringLiteral("右")), QStringLiteral("chkFrameRight"), QStringLiteral("右边框"));
    chkFrameBottom =
        named(new QCheckBox(QStringLiteral("下")), QStringLiteral("chkFrameBottom"), QStringLiteral("下边框"));
    chkFrameLeft->setChecked(memo.frameSides & Report::FrameLeft);
    chkFrameTop->setChecked(memo.frameSides & Report::FrameTop);
    chkFrameRight->setChecked(memo.frameSides & Report::FrameRight);
    chkFrameBottom->setChecked(memo.frameSides & Report::FrameBottom);
    edtFrameWidth = named(new QDoubleSpinBox, QStringLiteral("edtFrameWidth"), QStringLiteral("线宽"));
    // Values outside 0.1–10 are clamped on display only; result() writes the width back only when
    // the shown value was changed.
    edtFrameWidth->setRange(0.1, 10);
    edtFrameWidth->setDecimals(1);
    edtFrameWidth->setValue(memo.frameWidth);
    auto *frameBox = named(new QGroupBox(QStringLiteral("边框")), QStringLiteral("grpFrame"), QStringLiteral("边框"));
    auto *frl = new QHBoxLayout(frameBox);
    for (QWidget *w : {static_cast<QWidget *>(chkFrameLeft), static_cast<QWidget *>(chkFrameTop),
                       static_cast<QWidget *>(chkFrameRight), static_cast<QWidget *>(chkFrameBottom)})
        frl->addWidget(w);
    frl->addWidget(label(QStringLiteral("lblFrameWidth"), QStringLiteral("线宽"), edtFrameWidth));
    frl->addWidget(edtFrameWidth);

    // ---- display format ----
    cbbFormatKind = combo(QStringLiteral("cbbFormatKind"), QStringLiteral("格式类别"),
                          {QStringLiteral("文本"), QStringLiteral("数字"), QStringLiteral("日期时间")});
    cbbFormatKind->setCurrentIndex(int(memo.formatKind));
    cbbFormat = named(new QComboBox, QStringLiteral("cbbFormat"), QStringLiteral("格式"));
    cbbFormat->setEditable(true);
    auto *formatBox =
        named(new QGroupBox(QStringLiteral("显示格式")), QStringLiteral("grpFormat"), QStringLiteral("显示格式"));
    auto *fml = new QHBoxLayout(formatBox);
    fml->addWidget(label(QStringLiteral("lblFormatKind"), QStringLiteral("类别"), cbbFormatKind));
    fml->addWidget(cbbFormatKind);
    fml->addWidget(label(QStringLiteral("lblFormat"), QStringLiteral("格式"), cbbFormat));
    fml->addWidget(cbbFormat, 1);
    // The presets are filled for the loaded kind before the stored string is set, and the combo is
    // editable, so a format outside the preset list still shows as it is. The signal is connected
    // only afterwards, so loading never resets the format.
    formatKindChanged();
    cbbFormat->setCurrentText(memo.formatString);
    connect(cbbFormatKind, &QComboBox::currentIndexChanged, this, [this] {
        formatKindChanged();
        // When the user picks another category, its first preset is selected; the text category
        // has no presets and leaves the combo empty.
        cbbFormat->setCurrentIndex(cbbFormat->count() > 0 ? 0 : -1);
    });

    m_buttons = okCancelButtons(this, QStringLiteral("btnsMemo"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(textBox, 1);
    auto *row = new QHBoxLayout;
    auto *leftCol = new QVBoxLayout;
    leftCol->addWidget(fontBox);
    leftCol->addWidget(alignBox);
    auto *rightCol = new QVBoxLayout;
    rightCol->addWidget(m_geometry);
    rightCol->addWidget(frameBox);
    rightCol->addWidget(formatBox);
    row->addLayout(leftCol);
    row->addLayout(rightCol);
    lay->addLayout(row);
    lay->addWidget(m_buttons);
    resize(760, 560);
    mmText->setFocus();
    LanguageHelper::TranslateForm(this);
}

// insertPlainText puts the field expression at the cursor, replacing any selected text. Focus then
// returns to the text so typing can continue after the field.
void TfrmMemoEditor::insertField(const QString &expression)
{
    mmText->insertPlainText(expression);
    mmText->setFocus();
}

// Index 1 offers number presets and index 2 date/time presets. Any other index leaves the list
// empty and disables the combo, since plain text takes no format.
void TfrmMemoEditor::formatKindChanged()
{
    cbbFormat->clear();
    switch (cbbFormatKind->currentIndex()) {
    case 1:
        cbbFormat->addItems({QStringLiteral("%2.2n"), QStringLiteral("%2.2f"), QStringLiteral("%g")});
        break;
    case 2:
        cbbFormat->addItems(
            {QStringLiteral("yyyy年mm月dd日"), QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy-mm-dd hh:nn")});
        break;
    default:
        break;
    }
    cbbFormat->setEnabled(cbbFormatKind->currentIndex() != 0);
}

std::unique_ptr<Report::MemoView> TfrmMemoEditor::result() const
{
    // Starting from a clone of the original memo carries every property this dialog does not show
    // into the result unchanged.
    std::unique_ptr<Report::MemoView> m(static_cast<Report::MemoView *>(m_memo->clone().release()));
    m->name = m_geometry->name();
    m->geometry = m_geometry->geometry();
    // Line breaks are stored as CR LF; an untouched text keeps its own.
    QString original = m_memo->text;
    original.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString typed = mmText->toPlainText();
    // The comparison is made in LF form. For example, stored "A\rB" is shown as "A\nB"; if it is
    // left as is, "A\rB" is kept, and if it is edited, every LF becomes CR LF.
    if (typed != original)
        m->text = QString(typed).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // A blank font box keeps the original family rather than storing an empty one.
    m->font.family = cbbFont->currentText().trimmed().isEmpty() ? m_memo->font.family : cbbFont->currentText();
    // The size is kept exactly unless the user changed it.
    if (!qFuzzyCompare(edtFontSize->value(), std::round(m_memo->font.pointSize() * 10) / 10))
        m->font.height = -qMax(1, int(std::lround(edtFontSize->value() * 96.0 / 72.0)));
    // Bit 8 of the original style passes through; the three check boxes set bits 1, 2 and 4.
    m->font.style = (m_memo->font.style & 8) | (chkBold->isChecked() ? 1 : 0) | (chkItalic->isChecked() ? 2 : 0) |
                    (chkUnderline->isChecked() ? 4 : 0);
    m->hAlign = Report::HAlign(cbbHAlign->currentIndex());
    m->vAlign = Report::VAlign(cbbVAlign->currentIndex());
    m->rotation = cbbRotation->currentIndex() * 90;
    m->wordWrap = chkWordWrap->isChecked();
    m->frameSides =
        (chkFrameLeft->isChecked() ? Report::FrameLeft : 0) | (chkFrameTop->isChecked() ? Report::FrameTop : 0) |
        (chkFrameRight->isChecked() ? Report::FrameRight : 0) | (chkFrameBottom->isChecked() ? Report::FrameBottom : 0);
    // Same one-decimal comparison as the font size, so an untouched width such as 0.25 is not
    // rounded to 0.3.
    if (!qFuzzyCompare(edtFrameWidth->value(), std::round(m_memo->frameWidth * 10) / 10))
        m->frameWidth = edtFrameWidth->value();
    m->formatKind = Report::FormatKind(cbbFormatKind->currentIndex());
    // Number and date kinds take the trimmed combo text. A text memo that was already text keeps
    // its old format string, while switching to text from another kind clears it.
    if (m->formatKind != Report::FormatKind::Text)
        m->formatString = cbbFormat->currentText().trimmed();
    else if (m_memo->formatKind != Report::FormatKind::Text)
        m->formatString.clear();
    return m;
}

} // namespace Designer

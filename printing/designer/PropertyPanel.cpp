/*
 * Edits the properties of the objects selected in the designer scene: position and size, lock,
 * text font and layout, frame and fill, picture file and code. refresh loads every widget from the
 * anchor object whenever the selection or the document changes, and it sets m_loading so that the
 * signals it fires change nothing. Each widget handler passes a small edit to apply. apply runs
 * that edit on a copy of every selected view and, inside one undo macro, replaces in the document
 * only the views whose serialized form changed. An edit skips views of kinds that lack its field,
 * so a mixed selection changes only the views that have it.
 */
#include "PropertyPanel.h"

#include "SafeWrite.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "DesignerDocument.h"
#include "DesignerItems.h"
#include "DesignerScene.h"
#include "FieldTree.h"
#include "LanguageHelper.h"
#include "MmSpinBox.h"
#include "report/Fr3Io.h"
#include "report/PictureFile.h"
#include "report/ReportColor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace Designer
{

namespace
{

QDoubleSpinBox *mmBox(const QString &name, const QString &accessible, const QString &caption, double min)
{
    // Every box has an upper bound of 2000 mm. Keyboard tracking is off, so the value is not taken
    // keystroke by keystroke; the panel reads it on editingFinished.
    auto *b = new MmSpinBox(name, caption, min, 2000);
    b->setAccessibleName(accessible);
    b->setKeyboardTracking(false);
    return b;
}

double mm1(double px)
{
    // Rounds to a tenth of a millimetre, the one decimal the boxes show, so that refresh and
    // pxFrom work from the same rounded value.
    return std::round(Report::pxToMm(px) * 10) / 10;
}

// The spin box's value in pixels, or the old pixels when the shown value was not touched.
double pxFrom(const QDoubleSpinBox *box, double oldPx)
{
    // Adding 1 to both sides keeps qFuzzyCompare usable near zero, where it would otherwise demand
    // exact equality. An untouched box gives back the stored pixels exactly, rather than its
    // rounded millimetres converted back into pixels.
    return qFuzzyCompare(box->value() + 1, mm1(oldPx) + 1) ? oldPx : Report::mmToPx(box->value());
}

void showSwatch(QPushButton *b, const QString &colorText, const QString &none)
{
    // A colour text that is empty or invalid shows the caption none and no background. A valid one
    // paints the button and puts the colour name in the tooltip.
    const QColor c = Report::colorFromText(colorText);
    b->setText(c.isValid() ? QString() : none);
    b->setStyleSheet(c.isValid() ? QStringLiteral("QPushButton { background: %1; }").arg(c.name()) : QString());
    b->setToolTip(c.isValid() ? c.name() : none);
}

QString hashOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

} // namespace

PropertyPanel::PropertyPanel(DesignerDocument *doc, DesignerScene *scene, QWidget *parent)
    : QWidget(parent), m_doc(doc), m_scene(scene)
{
    setObjectName(QStringLiteral("pnlProperties"));
    setAccessibleName(QStringLiteral("属性"));
    // The widgets must exist before the connections and the first refresh reach them.
    build();
    connect(scene, &QGraphicsScene::selectionChanged, this, &PropertyPanel::refresh);
    connect(doc, &DesignerDocument::changed, this, &PropertyPanel::refresh);
    refresh();
}

void PropertyPanel::build()
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lblObject = named(new QLabel, QStringLiteral("lblObject"), QStringLiteral("选中的对象"));
    lblObject->setWordWrap(true);
    lay->addWidget(lblObject);
    chkLocked = named(new QCheckBox(QStringLiteral("锁定位置和大小")), QStringLiteral("chkPropLocked"),
                      QStringLiteral("锁定位置和大小"));
    chkLocked->setToolTip(QStringLiteral("锁定的对象不能用鼠标或方向键移动、改变大小，也不能删除"));
    // clicked fires only on user action, not when refresh calls setChecked, so loading a view
    // never starts an edit.
    connect(chkLocked, &QCheckBox::clicked, this, [this](bool on) {
        apply(on ? QStringLiteral("锁定对象") : QStringLiteral("解除锁定"), [&](Report::View &v) { v.locked = on; });
    });
    lay->addWidget(chkLocked);

    auto *geo = new QGridLayout;
    // Left and top accept values down to -500 mm. Width and height accept 0 here, and
    // applyGeometry enforces the real minimum.
    edtLeft = mmBox(QStringLiteral("edtLeft"), QStringLiteral("左"), QStringLiteral("左边位置"), -500);
    edtTop = mmBox(QStringLiteral("edtTop"), QStringLiteral("上"), QStringLiteral("上边位置"), -500);
    edtWidth = mmBox(QStringLiteral("edtWidth"), QStringLiteral("宽"), QStringLiteral("宽度"), 0);
    edtHeight = mmBox(QStringLiteral("edtHeight"), QStringLiteral("高"), QStringLiteral("高度"), 0);
    const std::pair<QString, QDoubleSpinBox *> boxes[] = {
        {QStringLiteral("左"), edtLeft}, {QStringLiteral("上"), edtTop}, {QStringLiteral("宽"), edtWidth}, {QStringLiteral("高"), edtHeight}};
    for (int i = 0; i < 4; ++i) {
        // Two boxes per row: left and top share row 0, width and height share row 1, and each
        // label sits in the column before its box.
        geo->addWidget(new QLabel(boxes[i].first), i / 2, (i % 2) * 2);
        geo->addWidget(boxes[i].second, i / 2, (i % 2) * 2 + 1);
        connect(boxes[i].second, &QDoubleSpinBox::editingFinished, this, &PropertyPanel::applyGeometry);
    }
    lay->addLayout(geo);

    // Text: font, alignment, format, text colour and fill.
    m_textBox = new QWidget;
    auto *tf = new QFormLayout(m_textBox);
    tf->setContentsMargins(0, 0, 0, 0);
    cbbFont = named(new QFontComboBox, QStringLiteral("cbbFont"), QStringLiteral("字体"));
    cbbFont->setWritingSystem(QFontDatabase::SimplifiedChinese);
    connect(cbbFont, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        // setCurrentFont in refresh also fires currentFontChanged, so this check keeps loading
        // from writing the font back.
        if (!m_loading)
            apply(QStringLiteral("字体"), [&](Report::View &v) {
                if (auto *m = v.as<Report::MemoView>())
                    m->font.family = f.family();
            });
    });
    tf->addRow(QStringLiteral("字体"), cbbFont);
    edtFontSize = named(new QDoubleSpinBox, QStringLiteral("edtFontSize"), QStringLiteral("字号"));
    edtFontSize->setRange(4, 96);
    edtFontSize->setDecimals(1);
    edtFontSize->setSuffix(QLatin1Char(' ') + LanguageHelper::Text(QStringLiteral("磅")));
    edtFontSize->setKeyboardTracking(false);
    connect(edtFontSize, &QDoubleSpinBox::editingFinished, this, [this] {
        const double pt = edtFontSize->value();
        apply(QStringLiteral("字号"), [&](Report::View &v) {
            auto *m = v.as<Report::MemoView>();
            // The size is rewritten only when it differs by more than 0.05 pt, so a box showing
            // the rounded size does not overwrite a height that already matches it. The height is
            // stored as a negative pixel count at 96 per inch: 9 pt gives -12, and its magnitude
            // is never below 1.
            if (m && qAbs(m->font.pointSize() - pt) > 0.05)
                m->font.height = -qMax(1, int(std::lround(pt * 96.0 / 72.0)));
        });
    });
    tf->addRow(QStringLiteral("字号"), edtFontSize);
    auto *styles = new QHBoxLayout;
    chkBold = named(new QCheckBox(QStringLiteral("粗体")), QStringLiteral("chkPropBold"), QStringLiteral("粗体"));
    chkItalic = named(new QCheckBox(QStringLiteral("斜体")), QStringLiteral("chkPropItalic"), QStringLiteral("斜体"));
    chkUnderline =
        named(new QCheckBox(QStringLiteral("下划线")), QStringLiteral("chkPropUnderline"), QStringLiteral("下划线"));
    // The bits are bold 1, italic 2 and underline 4, the same bits refresh reads back.
    int bit = 1;
    for (QCheckBox *c : {chkBold, chkItalic, chkUnderline}) {
        styles->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this, bit](bool on) {
            apply(QStringLiteral("字形"), [&](Report::View &v) {
                if (auto *m = v.as<Report::MemoView>())
                    m->font.style = on ? (m->font.style | bit) : (m->font.style & ~bit);
            });
        });
        bit <<= 1;
    }
    tf->addRow(styles);
    cbbHAlign = named(new QComboBox, QStringLiteral("cbbHAlign"), QStringLiteral("水平对齐"));
    cbbHAlign->addItems({QStringLiteral("左"), QStringLiteral("右"), QStringLiteral("居中"), QStringLiteral("两端")});
    cbbVAlign = named(new QComboBox, QStringLiteral("cbbVAlign"), QStringLiteral("垂直对齐"));
    cbbVAlign->addItems({QStringLiteral("上"), QStringLiteral("下"), QStringLiteral("居中")});
    auto *aligns = new QHBoxLayout;
    aligns->addWidget(cbbHAlign);
    aligns->addWidget(cbbVAlign);
    tf->addRow(QStringLiteral("对齐"), aligns);
    // The combo index is cast straight to HAlign, so the item order must follow that enum.
    // activated fires only on user choice, not on setCurrentIndex.
    connect(cbbHAlign, &QComboBox::activated, this, [this](int i) {
        apply(QStringLiteral("对齐"), [&](Report::View &v) {
            if (auto *m = v.as<Report::MemoView>())
                m->hAlign = Report::HAlign(i);
        });
    });
    connect(cbbVAlign, &QComboBox::activated, this, [this](int i) {
        apply(QStringLiteral("对齐"), [&](Report::View &v) {
            if (auto *m = v.as<Report::MemoView>())
                m->vAlign = Report::VAlign(i);
        });
    });
    chkWordWrap =
        named(new QCheckBox(QStringLiteral("自动换行")), QStringLiteral("chkPropWordWrap"), QStringLiteral("自动换行"));
    connect(chkWordWrap, &QCheckBox::clicked, this, [this](bool on) {
        apply(QStringLiteral("自动换行"), [&](Report::View &v) {
            if (auto *m = v.as<Report::MemoView>())
                m->wordWrap = on;
        });
    });
    tf->addRow(chkWordWrap);
    cbbFormat = named(new QComboBox, QStringLiteral("cbbFormat"), QStringLiteral("显示格式"));
    cbbFormat->addItems({QStringLiteral("文本"), QStringLiteral("数字"), QStringLiteral("日期时间")});
    edtFormat = named(new QLineEdit, QStringLiteral("edtFormat"), QStringLiteral("格式串"));
    edtFormat->setPlaceholderText(QStringLiteral("%2.2n 或 yyyy年mm月dd日"));
    auto *formats = new QHBoxLayout;
    formats->addWidget(cbbFormat);
    formats->addWidget(edtFormat, 1);
    tf->addRow(QStringLiteral("格式"), formats);
    // The kind and the string are always written together, whichever widget triggered the change.
    // Choosing the first kind, plain text, stores an empty format string.
    auto applyFormat = [this] {
        const auto kind = Report::FormatKind(cbbFormat->currentIndex());
        const QString str = kind == Report::FormatKind::Text ? QString() : edtFormat->text();
        apply(QStringLiteral("显示格式"), [&](Report::View &v) {
            if (auto *m = v.as<Report::MemoView>()) {
                m->formatKind = kind;
                m->formatString = str;
            }
        });
    };
    connect(cbbFormat, &QComboBox::activated, this, applyFormat);
    connect(edtFormat, &QLineEdit::editingFinished, this, applyFormat);
    btnTextColor = named(new QPushButton, QStringLiteral("btnTextColor"), QStringLiteral("文字颜色"));
    connect(btnTextColor, &QPushButton::clicked, this, [this] {
        // The getter gives the anchor's current colour to start the dialog, and the setter writes
        // the chosen colour into every selected text object.
        chooseColor(
            QStringLiteral("文字颜色"),
            [](const Report::View &v) { return v.as<Report::MemoView>() ? v.as<Report::MemoView>()->font.color : QString(); },
            [](Report::View &v, const QString &c) {
                if (auto *m = v.as<Report::MemoView>())
                    m->font.color = c;
            });
    });
    tf->addRow(QStringLiteral("文字颜色"), btnTextColor);
    lay->addWidget(m_textBox);

    // Frame and fill: texts and shapes; a line has only its colour and width.
    m_frameBox = new QWidget;
    auto *ff = new QFormLayout(m_frameBox);
    ff->setContentsMargins(0, 0, 0, 0);
    auto *sides = new QHBoxLayout;
    const std::pair<QString, QString> sideNames[] = {{QStringLiteral("chkPropFrameLeft"), QStringLiteral("左")},
                                                     {QStringLiteral("chkPropFrameRight"), QStringLiteral("右")},
                                                     {QStringLiteral("chkPropFrameTop"), QStringLiteral("上")},
                                                     {QStringLiteral("chkPropFrameBottom"), QStringLiteral("下")}};
    // Box i owns bit 1 << i: left 1, right 2, top 4, bottom 8.
    for (int i = 0; i < 4; ++i) {
        chkFrame[i] = named(new QCheckBox(sideNames[i].second), sideNames[i].first,
                            QStringLiteral("边框") + sideNames[i].second);
        sides->addWidget(chkFrame[i]);
        connect(chkFrame[i], &QCheckBox::clicked, this, [this, i](bool on) {
            apply(QStringLiteral("边框"), [&](Report::View &v) {
                if (auto *m = v.as<Report::MemoView>())
                    m->frameSides = on ? (m->frameSides | (1 << i)) : (m->frameSides & ~(1 << i));
            });
        });
    }
    ff->addRow(QStringLiteral("边框"), sides);
    edtFrameWidth = named(new QDoubleSpinBox, QStringLiteral("edtFrameWidth"), QStringLiteral("线宽"));
    edtFrameWidth->setRange(0.1, 20);
    edtFrameWidth->setDecimals(1);
    edtFrameWidth->setKeyboardTracking(false);
    connect(edtFrameWidth, &QDoubleSpinBox::editingFinished, this, [this] {
        const double w = edtFrameWidth->value();
        apply(QStringLiteral("线宽"), [&](Report::View &v) {
            // Picks the frameWidth field of whichever of the three kinds this view is. Views of
            // any other kind are left untouched.
            double *fw = v.as<Report::MemoView>()    ? &v.as<Report::MemoView>()->frameWidth
                         : v.as<Report::LineView>()  ? &v.as<Report::LineView>()->frameWidth
                         : v.as<Report::ShapeView>() ? &v.as<Report::ShapeView>()->frameWidth
                                                     : nullptr;
            // The 0.05 tolerance means a width already equal to the shown one, to within rounding,
            // does not count as a change.
            if (fw && qAbs(*fw - w) > 0.05)
                *fw = w;
        });
    });
    ff->addRow(QStringLiteral("线宽"), edtFrameWidth);
    btnFrameColor = named(new QPushButton, QStringLiteral("btnFrameColor"), QStringLiteral("边框颜色"));
    connect(btnFrameColor, &QPushButton::clicked, this, [this] {
        chooseColor(
            QStringLiteral("边框颜色"),
            [](const Report::View &v) {
                if (const auto *m = v.as<Report::MemoView>())
                    return m->frameColor;
                if (const auto *l = v.as<Report::LineView>())
                    return l->frameColor;
                if (const auto *s = v.as<Report::ShapeView>())
                    return s->frameColor;
                return QString();
            },
            [](Report::View &v, const QString &c) {
                if (auto *m = v.as<Report::MemoView>())
                    m->frameColor = c;
                else if (auto *l = v.as<Report::LineView>())
                    l->frameColor = c;
                else if (auto *s = v.as<Report::ShapeView>())
                    s->frameColor = c;
            });
    });
    ff->addRow(QStringLiteral("边框颜色"), btnFrameColor);
    btnFillColor = named(new QPushButton, QStringLiteral("btnFillColor"), QStringLiteral("填充颜色"));
    btnNoFill = named(new QPushButton(QStringLiteral("无填充")), QStringLiteral("btnNoFill"), QStringLiteral("无填充"));
    // Only texts and shapes have a fill. refresh hides both fill buttons for a line.
    auto fillOf = [](const Report::View &v) {
        if (const auto *m = v.as<Report::MemoView>())
            return m->fillColor;
        if (const auto *s = v.as<Report::ShapeView>())
            return s->fillColor;
        return QString();
    };
    auto setFill = [](Report::View &v, const QString &c) {
        if (auto *m = v.as<Report::MemoView>())
            m->fillColor = c;
        else if (auto *s = v.as<Report::ShapeView>())
            s->fillColor = c;
    };
    connect(btnFillColor, &QPushButton::clicked, this,
            [this, fillOf, setFill] { chooseColor(QStringLiteral("填充颜色"), fillOf, setFill); });
    connect(btnNoFill, &QPushButton::clicked, this,
            [this, setFill] { apply(QStringLiteral("填充颜色"), [&](Report::View &v) { setFill(v, QString()); }); });
    auto *fills = new QHBoxLayout;
    fills->addWidget(btnFillColor, 1);
    fills->addWidget(btnNoFill);
    ff->addRow(QStringLiteral("填充"), fills);
    lay->addWidget(m_frameBox);

    // Picture: its file and how it fills its box.
    m_pictureBox = new QWidget;
    auto *pf = new QFormLayout(m_pictureBox);
    pf->setContentsMargins(0, 0, 0, 0);
    btnPicture = named(new QPushButton(QStringLiteral("选择图片…")), QStringLiteral("btnPicture"),
                       QStringLiteral("选择图片"));
    connect(btnPicture, &QPushButton::clicked, this, &PropertyPanel::choosePicture);
    lblPicture = named(new QLabel, QStringLiteral("lblPicture"), QStringLiteral("图片文件"));
    lblPicture->setWordWrap(true);
    pf->addRow(QStringLiteral("图片"), btnPicture);
    pf->addRow(lblPicture);
    cbbPictureFit = named(new QComboBox, QStringLiteral("cbbPictureFit"), QStringLiteral("图片缩放"));
    cbbPictureFit->addItems(
        {QStringLiteral("保持比例，居中"), QStringLiteral("保持比例，靠左上"), QStringLiteral("拉伸填满")});
    connect(cbbPictureFit, &QComboBox::activated, this, [this](int i) {
        apply(QStringLiteral("图片缩放"), [&](Report::View &v) {
            if (auto *p = v.as<Report::PictureView>()) {
                // Index 0 keeps the aspect ratio and centres, index 1 keeps it at the top left,
                // and index 2 stretches. refresh maps the flags back the same way.
                p->keepAspectRatio = i != 2;
                p->center = i != 1;
            }
        });
    });
    pf->addRow(QStringLiteral("缩放"), cbbPictureFit);
    lay->addWidget(m_pictureBox);

    // Code: its kind and what it carries, written as a text object's text.
    m_codeBox = new QWidget;
    auto *cf = new QFormLayout(m_codeBox);
    cf->setContentsMargins(0, 0, 0, 0);
    cbbCodeKind = named(new QComboBox, QStringLiteral("cbbCodeKind"), QStringLiteral("码制"));
    for (Report::CodeKind k : {Report::CodeKind::QR, Report::CodeKind::Code128, Report::CodeKind::Ean13})
        cbbCodeKind->addItem(Report::CodeSymbol::kindCaption(k), int(k));
    connect(cbbCodeKind, &QComboBox::activated, this, [this](int i) {
        const auto kind = Report::CodeKind(cbbCodeKind->itemData(i).toInt());
        apply(QStringLiteral("码制"), [&](Report::View &v) {
            if (auto *c = v.as<Report::CodeView>())
                c->kind = kind;
        });
    });
    cf->addRow(QStringLiteral("码制"), cbbCodeKind);
    edtCodeText = named(new QLineEdit, QStringLiteral("edtCodeText"), QStringLiteral("条码内容"));
    edtCodeText->setPlaceholderText(QStringLiteral("[frxDsMain.\"DeliveryNO\"]"));
    edtCodeText->setToolTip(QStringLiteral("字段写作 [数据集.\"字段\"]，可与文字混写，如：单号 [frxDsMain.\"DeliveryNO\"]"));
    connect(edtCodeText, &QLineEdit::editingFinished, this, [this] {
        const QString text = edtCodeText->text();
        apply(QStringLiteral("条码内容"), [&](Report::View &v) {
            if (auto *c = v.as<Report::CodeView>())
                c->expression = text;
        });
    });
    cf->addRow(QStringLiteral("内容"), edtCodeText);
    chkCodeShowText = named(new QCheckBox(QStringLiteral("条码下显示文字")), QStringLiteral("chkCodeShowText"),
                            QStringLiteral("条码下显示文字"));
    connect(chkCodeShowText, &QCheckBox::clicked, this, [this](bool on) {
        apply(QStringLiteral("显示文字"), [&](Report::View &v) {
            if (auto *c = v.as<Report::CodeView>())
                c->showText = on;
        });
    });
    cf->addRow(chkCodeShowText);
    lay->addWidget(m_codeBox);
    lay->addStretch(1);
    // Enter in a field of the panel confirms that field; it must not press a
    // button of the panel (the dialog would take the first as its default).
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // These show the selection, not captions of the window.
    for (QWidget *w :
         std::initializer_list<QWidget *>{lblObject, lblPicture, btnTextColor, btnFillColor, btnFrameColor, edtCodeText})
        LanguageHelper::SetNoTranslate(w);
}

QStringList PropertyPanel::selected() const
{
    return m_scene->selectedNames();
}

void PropertyPanel::refresh()
{
    const QStringList names = selected();
    // With several objects selected, the anchor is the one whose values are shown. With none
    // selected, every control is disabled.
    const Report::Node *n = names.isEmpty() ? nullptr : m_doc->node(m_scene->anchor());
    const auto *v = n ? n->as<Report::View>() : nullptr;
    // The flag stays up through every setter below and is cleared on both return paths.
    m_loading = true;
    setEnabled(v != nullptr);
    const bool one = names.size() == 1;
    // Position and size can be edited only for a single object, and applyGeometry refuses in any
    // other case as well.
    for (QDoubleSpinBox *b : {edtLeft, edtTop, edtWidth, edtHeight})
        b->setEnabled(one);
    if (!v) {
        lblObject->setText(LanguageHelper::Text(QStringLiteral("未选择对象")));
        m_loading = false;
        return;
    }
    lblObject->setText(one ? v->name
                           : LanguageHelper::Message(QStringLiteral("%1 个对象（以 %2 为准）").arg(names.size()).arg(v->name)));
    edtLeft->setValue(mm1(v->geometry.left()));
    edtTop->setValue(mm1(v->geometry.top()));
    edtWidth->setValue(mm1(v->geometry.width()));
    edtHeight->setValue(mm1(v->geometry.height()));
    const auto *m = v->as<Report::MemoView>();
    const auto *line = v->as<Report::LineView>();
    const auto *shape = v->as<Report::ShapeView>();
    const auto *pic = v->as<Report::PictureView>();
    const auto *code = v->as<Report::CodeView>();
    chkLocked->setChecked(v->locked);
    m_codeBox->setVisible(code);
    if (code) {
        cbbCodeKind->setCurrentIndex(cbbCodeKind->findData(int(code->kind)));
        edtCodeText->setText(code->expression);
        chkCodeShowText->setChecked(code->showText);
        chkCodeShowText->setEnabled(code->kind != Report::CodeKind::QR); // a QR code has no text line
    }
    m_textBox->setVisible(m);
    m_frameBox->setVisible(m || line || shape);
    m_pictureBox->setVisible(pic);
    if (m) {
        cbbFont->setCurrentFont(QFont(m->font.family));
        // Setting the edit text after the font shows the stored family name even when the font
        // list picks a different entry.
        cbbFont->setEditText(m->font.family);
        edtFontSize->setValue(m->font.pointSize());
        chkBold->setChecked(m->font.style & 1);
        chkItalic->setChecked(m->font.style & 2);
        chkUnderline->setChecked(m->font.style & 4);
        chkWordWrap->setChecked(m->wordWrap);
        cbbHAlign->setCurrentIndex(int(m->hAlign));
        cbbVAlign->setCurrentIndex(int(m->vAlign));
        cbbFormat->setCurrentIndex(int(m->formatKind));
        edtFormat->setText(m->formatString);
        showSwatch(btnTextColor, m->font.color, QStringLiteral("黑色"));
    }
    for (int i = 0; i < 4; ++i) {
        // The side boxes exist only for text objects; for lines and shapes they are hidden and
        // left unchecked.
        chkFrame[i]->setVisible(m);
        chkFrame[i]->setChecked(m && (m->frameSides & (1 << i)));
    }
    // Views with no frame, pictures and codes, get a width of 1, but the frame group is hidden for
    // them anyway.
    const double fw = m ? m->frameWidth : line ? line->frameWidth : shape ? shape->frameWidth : 1;
    edtFrameWidth->setValue(fw);
    showSwatch(btnFrameColor, m ? m->frameColor : line ? line->frameColor : shape ? shape->frameColor : QString(),
               QStringLiteral("黑色"));
    btnFillColor->setVisible(!line);
    btnNoFill->setVisible(!line);
    showSwatch(btnFillColor, m ? m->fillColor : shape ? shape->fillColor : QString(), QStringLiteral("无"));
    if (pic) {
        lblPicture->setText(pic->fileLink.isEmpty() ? QStringLiteral("（未选择图片文件）") : pic->fileLink);
        // The inverse of the fit combo's mapping: no aspect ratio gives 2, centred gives 0, and
        // anything else gives 1.
        cbbPictureFit->setCurrentIndex(!pic->keepAspectRatio ? 2 : pic->center ? 0 : 1);
    }
    m_loading = false;
}

void PropertyPanel::apply(const QString &what, const std::function<void(Report::View &)> &edit)
{
    if (m_loading)
        return;
    // Only the objects the edit really changes, so a no-op records no step.
    std::vector<std::unique_ptr<Report::Node>> edited;
    QStringList names;
    for (const QString &n : selected()) {
        Report::Node *node = m_doc->node(n);
        if (!node || !node->as<Report::View>())
            continue;
        std::unique_ptr<Report::Node> copy = node->clone();
        edit(*copy->as<Report::View>());
        // The copy's serialized form is compared with the document's stored snapshot of the same
        // name. An unchanged view is dropped, and edited[i] always matches names[i].
        if (Report::Fr3::writeNode(*copy) != m_doc->snapshot(n)) {
            names << n;
            edited.push_back(std::move(copy));
        }
    }
    if (names.isEmpty())
        return;
    // The selection is kept by name before the replacements and selected again afterwards.
    const QStringList keep = selected();
    // All replacements share one macro, so a single undo step named after the edit reverts every
    // object at once.
    m_doc->beginMacro(what);
    for (int i = 0; i < names.size(); ++i)
        m_doc->replace(names[i], *edited[i], what);
    m_doc->endMacro();
    m_scene->selectNames(keep);
}

void PropertyPanel::applyGeometry()
{
    // Runs on each box's editingFinished. With more than one object selected it does nothing.
    if (m_loading || selected().size() != 1)
        return;
    const Report::Node *n = m_doc->node(selected().first());
    if (!n || !n->as<Report::View>())
        return;
    const QRectF g = n->as<Report::View>()->geometry;
    // Negative sizes are clamped to 0 before the minimum check, and untouched boxes keep their
    // exact pixels through pxFrom.
    const QRectF now(pxFrom(edtLeft, g.left()), pxFrom(edtTop, g.top()), qMax(0.0, pxFrom(edtWidth, g.width())),
                     qMax(0.0, pxFrom(edtHeight, g.height())));
    // Only a line may be flat (a rule has no height); any other object of
    // no width or height would vanish from the form and the list alike.
    if (!n->as<Report::LineView>() && (Report::pxToMm(now.width()) < 0.5 || Report::pxToMm(now.height()) < 0.5)) {
        ADOHelper::ShowWarningBox(QStringLiteral("宽度和高度须至少为 0.5 mm"));
        refresh(); // the boxes show the object's own size again
        return;
    }
    // The whole rectangle is written, but apply records a step only if it differs from the stored
    // geometry.
    apply(QStringLiteral("位置和大小"), [&](Report::View &v) { v.geometry = now; });
}

void PropertyPanel::chooseColor(const QString &what, const std::function<QString(const Report::View &)> &current,
                                const std::function<void(Report::View &, const QString &)> &set)
{
    // The dialog starts from the anchor's colour, or from black when that colour text is empty or
    // invalid.
    const Report::Node *n = m_doc->node(m_scene->anchor());
    if (!n || !n->as<Report::View>())
        return;
    QColor start = Report::colorFromText(current(*n->as<Report::View>()));
    const QColor c = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::black), this, what);
    // Cancelling the dialog gives an invalid colour, and then nothing is changed.
    if (!c.isValid())
        return;
    const QString text = Report::colorToText(c);
    apply(what, [&](Report::View &v) { set(v, text); });
}

namespace {
PropertyPanel::PictureChooser &pictureChooser()
{
    // A single chooser shared by every panel. While it is empty, choosePicture opens the file
    // dialog instead.
    static PropertyPanel::PictureChooser f;
    return f;
}
} // namespace

void PropertyPanel::setPictureChooser(PictureChooser chooser) { pictureChooser() = std::move(chooser); }

void PropertyPanel::choosePicture()
{
    const QString path = pictureChooser()
                             ? pictureChooser()(this)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), AppPaths::dataDir(),
                                                            QStringLiteral("图片 (*.png *.jpg *.jpeg *.svg *.bmp)"));
    // An empty path, for example from a cancelled dialog, changes nothing.
    if (!path.isEmpty())
        setPictureFile(path);
}

bool PropertyPanel::setPictureFile(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        ADOHelper::ShowWarningBox(QStringLiteral("图片文件不存在：%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // Refused here, where the user can pick another, rather than found
    // missing on every printout.
    QString why;
    // The file is read once only to prove it can be used; the picture itself is discarded.
    if (Report::readPictureFile(path, QSizeF(), &why).isNull()) {
        ADOHelper::ShowWarningBox(
            QStringLiteral("无法使用图片 %1：%2").arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    const QDir data(AppPaths::dataDir());
    QString target = fi.absoluteFilePath();
    QString rel = data.relativeFilePath(target);
    // A path outside the data folder comes back relative with a leading "..", or stays absolute
    // when no relative path exists, for example on another drive.
    if (rel.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(rel)) {
        // Kept inside the data folder, so the folder moves to another PC with its pictures.
        const QString folder = data.filePath(QStringLiteral("Pictures"));
        // Owner-only permissions are set only when this call creates the folder.
        if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString base = fi.completeBaseName(), suffix = fi.suffix();
        target = folder + QLatin1Char('/') + fi.fileName();
        // If Pictures/logo.png exists with other content, the names logo_2.png, logo_3.png and so
        // on are tried in turn. The first free name is taken, or a file with identical content,
        // which is then reused without copying.
        for (int i = 2; QFileInfo::exists(target) && hashOf(target) != hashOf(path); ++i)
            target = QStringLiteral("%1/%2_%3.%4").arg(folder, base).arg(i).arg(suffix);
        QString why;
        // The copy is made only when the chosen name is free. An existing file with the same hash
        // is linked as it stands.
        if (!QFileInfo::exists(target) && !SafeWrite::copyFile(path, target, SafeWrite::Access::Private, &why)) {
            ADOHelper::ShowWarningBox(
                QStringLiteral("无法把图片复制到数据目录：%1\n%2").arg(QDir::toNativeSeparators(target), why));
            return false;
        }
        rel = data.relativeFilePath(target);
    }
    // The link is stored relative to the data folder and goes into every selected picture.
    apply(QStringLiteral("选择图片"), [&](Report::View &v) {
        if (auto *p = v.as<Report::PictureView>())
            p->fileLink = rel;
    });
    // Every refusal above warns first and then returns false, leaving the document unchanged.
    return true;
}

} // namespace Designer

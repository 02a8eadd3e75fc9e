/*
 * Edits a clone of one report view: the constructor fills a GeometryBox with its name and
 * geometry, then builds only the controls for the view's kind: picture options, code settings, or
 * a frame width plus a shape list for shapes. result() clones the held copy again and writes the
 * geometry and that kind's controls onto it, so the view passed in is only read. Controls of other
 * kinds stay null, so result() must test the kinds in the same order as the constructor.
 */
#include "ufrmObjectEditor.h"

#include "DialogButtons.h"

#include "FieldTree.h"
#include "GeometryBox.h"
#include "LanguageHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Designer
{

// The clone is the base that result() starts from on every call.
TfrmObjectEditor::TfrmObjectEditor(const Report::View &view, QWidget *parent)
    : QDialog(parent), m_view(static_cast<Report::View *>(view.clone().release()))
{
    setObjectName(QStringLiteral("frmObjectEditor"));
    const bool picture = view.as<Report::PictureView>();
    const bool line = view.as<Report::LineView>();
    const bool code = view.as<Report::CodeView>();
    setWindowTitle(picture ? QStringLiteral("编辑图片")
                   : line  ? QStringLiteral("编辑线条")
                   : code  ? QStringLiteral("编辑条码/二维码")
                           : QStringLiteral("编辑矩形"));
    m_geometry = new GeometryBox;
    // Only a line is allowed a flat geometry; every other kind keeps the box's default.
    if (view.as<Report::LineView>())
        m_geometry->allowFlat();
    m_geometry->setValues(view.name, view.geometry);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_geometry);
    auto *form = new QFormLayout;
    // Each label is named for translation and made the buddy of its control, so its mnemonic
    // focuses that control.
    auto addRow = [&](const QString &name, const QString &text, QWidget *w) {
        auto *l = named(new QLabel(text), name, text);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    if (const auto *p = view.as<Report::PictureView>()) {
        chkKeepAspect = named(new QCheckBox(QStringLiteral("保持宽高比")), QStringLiteral("chkKeepAspect"),
                              QStringLiteral("保持宽高比"));
        chkKeepAspect->setChecked(p->keepAspectRatio);
        chkCenter =
            named(new QCheckBox(QStringLiteral("居中显示")), QStringLiteral("chkCenter"), QStringLiteral("居中显示"));
        chkCenter->setChecked(p->center);
        form->addRow(chkKeepAspect);
        form->addRow(chkCenter);
        auto *hint = named(new QLabel(QStringLiteral("名称为 PicLogo 的图片打印“打印设置”中的LOGO，"
                                                     "名称为 picQRCode 的图片打印二维码。")),
                           QStringLiteral("lblPictureHint"), QStringLiteral("图片说明"));
        hint->setWordWrap(true);
        form->addRow(hint);
    } else if (const auto *c = view.as<Report::CodeView>()) {
        cbbCodeKind = named(new QComboBox, QStringLiteral("cbbCodeKind"), QStringLiteral("码制"));
        // Items carry the enum value as data, so findData selects the current kind and result()
        // reads it back whatever the item order.
        for (Report::CodeKind k : {Report::CodeKind::QR, Report::CodeKind::Code128, Report::CodeKind::Ean13})
            cbbCodeKind->addItem(Report::CodeSymbol::kindCaption(k), int(k));
        cbbCodeKind->setCurrentIndex(cbbCodeKind->findData(int(c->kind)));
        addRow(QStringLiteral("lblCodeKind"), QStringLiteral("码制"), cbbCodeKind);
        edtCodeText = named(new QLineEdit(c->expression), QStringLiteral("edtCodeText"), QStringLiteral("内容"));
        edtCodeText->setMinimumWidth(260);
        LanguageHelper::SetNoTranslate(edtCodeText);
        addRow(QStringLiteral("lblCodeText"), QStringLiteral("内容"), edtCodeText);
        chkCodeShowText = named(new QCheckBox(QStringLiteral("条码下显示文字")), QStringLiteral("chkCodeShowText"),
                                QStringLiteral("条码下显示文字"));
        chkCodeShowText->setChecked(c->showText);
        form->addRow(chkCodeShowText);
        auto *hint = named(new QLabel(QStringLiteral("字段写作 [数据集.\"字段\"]，可与文字混写。"
                                                     "EAN-13 须为 12 或 13 位数字。")),
                           QStringLiteral("lblCodeHint"), QStringLiteral("条码说明"));
        hint->setWordWrap(true);
        form->addRow(hint);
    } else {
        edtFrameWidth = named(new QDoubleSpinBox, QStringLiteral("edtFrameWidth"), QStringLiteral("线宽"));
        edtFrameWidth->setRange(0.1, 10);
        edtFrameWidth->setDecimals(1);
        // A line or shape brings its own width; any other view reaching this branch starts at 1.
        double width = 1;
        if (const auto *l = view.as<Report::LineView>())
            width = l->frameWidth;
        if (const auto *s = view.as<Report::ShapeView>())
            width = s->frameWidth;
        edtFrameWidth->setValue(width);
        addRow(QStringLiteral("lblFrameWidth"), QStringLiteral("线宽"), edtFrameWidth);
        if (const auto *s = view.as<Report::ShapeView>()) {
            cbbShape = named(new QComboBox, QStringLiteral("cbbShape"), QStringLiteral("形状"));
            cbbShape->addItems({QStringLiteral("矩形"), QStringLiteral("圆角矩形"), QStringLiteral("椭圆")});
            // Item order must follow ShapeKind's values: the shape is selected by its number here,
            // and result() turns the index straight back into a ShapeKind.
            cbbShape->setCurrentIndex(int(s->shape));
            addRow(QStringLiteral("lblShape"), QStringLiteral("形状"), cbbShape);
        }
    }
    lay->addLayout(form);
    m_buttons = okCancelButtons(this, QStringLiteral("btnsObject"));
    lay->addWidget(m_buttons);
    // Translation runs last, once every named widget exists.
    LanguageHelper::TranslateForm(this);
}

std::unique_ptr<Report::View> TfrmObjectEditor::result() const
{
    // A fresh clone keeps every property the dialog does not show and leaves m_view unchanged for
    // later calls.
    std::unique_ptr<Report::View> v(static_cast<Report::View *>(m_view->clone().release()));
    v->name = m_geometry->name();
    v->geometry = m_geometry->geometry();
    // The spin box keeps one decimal, so an untouched width would come back rounded; when the
    // shown value equals the original rounded to tenths, the original is kept. Example: 0.74 shows
    // as 0.7 and returns 0.74, while a typed 1.2 returns 1.2.
    auto width = [&](double original) {
        return qFuzzyCompare(edtFrameWidth->value(), std::round(original * 10) / 10) ? original
                                                                                     : edtFrameWidth->value();
    };
    if (auto *p = v->as<Report::PictureView>()) {
        p->keepAspectRatio = chkKeepAspect->isChecked();
        p->center = chkCenter->isChecked();
    } else if (auto *c = v->as<Report::CodeView>()) {
        c->kind = Report::CodeKind(cbbCodeKind->currentData().toInt());
        c->expression = edtCodeText->text();
        c->showText = chkCodeShowText->isChecked();
    } else if (auto *l = v->as<Report::LineView>()) {
        l->frameWidth = width(l->frameWidth);
    } else if (auto *s = v->as<Report::ShapeView>()) {
        s->frameWidth = width(s->frameWidth);
        s->shape = Report::ShapeKind(cbbShape->currentIndex());
    }
    return v;
}

} // namespace Designer

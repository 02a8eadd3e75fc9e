/*
 * Edits the settings used when notes are printed, on tabs inside one dialog. One tab holds the
 * logo and QR picture paths, the receipt title and the bottom remark. Another holds the paper
 * orientation, the default number of copies and the labels of the copies, and a further tab is an
 * EntrySettingPage; below the tabs sits the style for writing totals in capital words. Values are
 * loaded from PrintSettingStore once, in the constructor. Each page writes back only through its
 * own save button, while the capital style is saved as soon as it is picked. Results appear in the
 * window title through showStatus, and a one-second timer puts the plain caption back afterwards.
 */
#include "ufrmPrintSetting.h"

#include "Clock.h"
#include "EntrySettingPage.h"
#include "LanguageHelper.h"
#include "Money.h"
#include "PrintSettingStore.h"
#include "report/PictureFile.h"
#include "ADOHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The plain window title. showStatus extends it with a message, and tmrAutoHideMsgTimer restores
// it through LanguageHelper::Text.
const QString Caption = QStringLiteral("打印设置");

// A function-local static, so setFileChooser replaces it for every settings dialog. The default
// returns an empty string on cancel, which choosePicture treats as "nothing picked".
TfrmPrintSetting::FileChooser &fileChooser()
{
    static TfrmPrintSetting::FileChooser f = [](QWidget *parent, const QString &title, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    };
    return f;
}

// Returns the same pointer with its own type, so construction and naming fit in one expression.
template <class W> W *named(W *w, const QString &name, const QString &accessible)
{
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

// The buddy sends the label's focus to its field. The label has no parent until a layout takes it.
QLabel *label(const QString &name, const QString &text, QWidget *buddy = nullptr)
{
    auto *l = named(new QLabel(text), name, text);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace

void ClickableLabel::mouseReleaseEvent(QMouseEvent *e)
{
    // Emits only when the left button is released inside the label, so pressing and then dragging
    // off cancels the click. The base handler still runs in every case.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(e);
}

void TfrmPrintSetting::setFileChooser(FileChooser f)
{
    fileChooser() = std::move(f);
}

TfrmPrintSetting::TfrmPrintSetting(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintSetting"));
    setWindowTitle(Caption);
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    spgcntrl1 = named(new QTabWidget(this), QStringLiteral("spgcntrl1"), QStringLiteral("打印设置页"));

    // ---- 基本信息 ----
    auto *page1 = named(new QWidget, QStringLiteral("stbsht1"), QStringLiteral("基本信息"));
    // Fixed sizes; showPreview decodes the pictures at exactly these sizes.
    imgLogo = named(new ClickableLabel, QStringLiteral("imgLogo"), QStringLiteral("LOGO 预览图"));
    imgLogo->setFixedSize(190, 70);
    imgQRCode = named(new ClickableLabel, QStringLiteral("imgQRCode"), QStringLiteral("二维码 预览图"));
    imgQRCode->setFixedSize(80, 80);
    for (ClickableLabel *img : {imgLogo, imgQRCode}) {
        img->setFrameShape(QFrame::StyledPanel);
        img->setAlignment(Qt::AlignCenter);
        img->setCursor(Qt::PointingHandCursor);
        img->setToolTip(QStringLiteral("选择图片"));
    }
    edtLogo = named(new QLineEdit, QStringLiteral("edtLogo"), QStringLiteral("LOGO"));
    edtQRCode = named(new QLineEdit, QStringLiteral("edtQRCode"), QStringLiteral("二维码"));
    imgSelectLogo = named(new QToolButton, QStringLiteral("imgSelectLogo"), QStringLiteral("选择图片"));
    imgSelectQRCode = named(new QToolButton, QStringLiteral("imgSelectQRCode"), QStringLiteral("选择图片"));
    for (QToolButton *b : {imgSelectLogo, imgSelectQRCode}) {
        b->setText(QStringLiteral("…"));
        b->setToolTip(QStringLiteral("选择图片"));
    }
    edtDeliveryTitle = named(new QLineEdit(QStringLiteral("收 款 收 据")), QStringLiteral("edtDeliveryTitle"),
                             QStringLiteral("收据标题"));
    mmBottomRemark =
        named(new QPlainTextEdit(QStringLiteral(" ")), QStringLiteral("mmBottomRemark"), QStringLiteral("下方备注"));
    mmBottomRemark->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mmBottomRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mmBottomRemark->setTabChangesFocus(true);
    btnSaveBase = named(new QPushButton(QStringLiteral("保存")), QStringLiteral("btnSaveBase"), QStringLiteral("保存"));

    auto *g1 = new QGridLayout(page1);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(label(QStringLiteral("lblLogoPreview"), QStringLiteral("LOGO\n预览图")));
    logoRow->addWidget(imgLogo);
    logoRow->addSpacing(20);
    logoRow->addWidget(label(QStringLiteral("lblQRCodePreview"), QStringLiteral("二维码\n预览图")));
    logoRow->addWidget(imgQRCode);
    logoRow->addStretch();
    g1->addLayout(logoRow, 0, 0, 1, 3);
    g1->addWidget(label(QStringLiteral("lblLogo"), QStringLiteral("LOGO"), edtLogo), 1, 0);
    g1->addWidget(edtLogo, 1, 1);
    g1->addWidget(imgSelectLogo, 1, 2);
    g1->addWidget(label(QStringLiteral("lblQRCode"), QStringLiteral("二维码"), edtQRCode), 2, 0);
    g1->addWidget(edtQRCode, 2, 1);
    g1->addWidget(imgSelectQRCode, 2, 2);
    g1->addWidget(label(QStringLiteral("lblDeliveryTitle"), QStringLiteral("收据标题"), edtDeliveryTitle), 3, 0);
    g1->addWidget(edtDeliveryTitle, 3, 1, 1, 2);
    g1->addWidget(label(QStringLiteral("lblBottomRemark"), QStringLiteral("下方备注： 如地址、电话等显示于收据最下方 "),
                        mmBottomRemark),
                  4, 0, 1, 3);
    g1->addWidget(mmBottomRemark, 5, 0, 1, 3);
    g1->addWidget(btnSaveBase, 6, 2);
    spgcntrl1->addTab(page1, QStringLiteral("基本信息"));

    // ---- 多联打印 ----
    auto *page2 = named(new QWidget, QStringLiteral("stbsht2"), QStringLiteral("多联打印"));
    rbtnPortrait =
        named(new QRadioButton(QStringLiteral("纵向")), QStringLiteral("rbtnPortrait"), QStringLiteral("纵向"));
    rbtnLandscape =
        named(new QRadioButton(QStringLiteral("横向")), QStringLiteral("rbtnLandscape"), QStringLiteral("横向"));
    // The default orientation until LoadPrintSettings applies the stored one.
    rbtnPortrait->setChecked(true);
    edtPrintCopies =
        named(new QLineEdit(QStringLiteral("1")), QStringLiteral("edtPrintCopies"), QStringLiteral("默认打印份数"));
    // Whole numbers from 1 to 99 only, typed or pasted.
    edtPrintCopies->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]?")), edtPrintCopies));
    edtPrintCopies->setToolTip(QStringLiteral("1 到 99 的整数"));
    chkLian1 =
        named(new QCheckBox(QStringLiteral("第一联标签")), QStringLiteral("chkLian1"), QStringLiteral("第一联标签"));
    chkLian1->setChecked(true);
    chkLian1->setEnabled(false); // the first copy is always printed
    chkLian1->setToolTip(QStringLiteral("第一联是必须的"));
    edtLian1 =
        named(new QLineEdit(QStringLiteral("①存根联")), QStringLiteral("edtLian1"), QStringLiteral("第一联标签"));
    edtLian1->setToolTip(QStringLiteral("第一联是必须的"));
    chkLian2 =
        named(new QCheckBox(QStringLiteral("第二联标签")), QStringLiteral("chkLian2"), QStringLiteral("第二联标签"));
    edtLian2 =
        named(new QLineEdit(QStringLiteral("②客户联")), QStringLiteral("edtLian2"), QStringLiteral("第二联标签"));
    chkLian3 =
        named(new QCheckBox(QStringLiteral("第三联标签")), QStringLiteral("chkLian3"), QStringLiteral("第三联标签"));
    edtLian3 =
        named(new QLineEdit(QStringLiteral("③财务联")), QStringLiteral("edtLian3"), QStringLiteral("第三联标签"));
    btnSaveLian = named(new QPushButton(QStringLiteral("保存")), QStringLiteral("btnSaveLian"), QStringLiteral("保存"));

    auto *g2 = new QGridLayout(page2);
    auto *orient = new QHBoxLayout;
    orient->addWidget(rbtnPortrait);
    orient->addWidget(rbtnLandscape);
    orient->addStretch();
    g2->addWidget(label(QStringLiteral("lblOrientation"), QStringLiteral("默认纸张方向"), rbtnPortrait), 0, 0);
    g2->addLayout(orient, 0, 1);
    g2->addWidget(label(QStringLiteral("lblPrintCopies"), QStringLiteral("默认打印份数"), edtPrintCopies), 1, 0);
    g2->addWidget(edtPrintCopies, 1, 1);
    g2->addWidget(chkLian1, 2, 0);
    g2->addWidget(edtLian1, 2, 1);
    g2->addWidget(chkLian2, 3, 0);
    g2->addWidget(edtLian2, 3, 1);
    g2->addWidget(chkLian3, 4, 0);
    g2->addWidget(edtLian3, 4, 1);
    g2->setRowStretch(5, 1);
    g2->addWidget(btnSaveLian, 6, 1, Qt::AlignRight);
    spgcntrl1->addTab(page2, QStringLiteral("多联打印"));
    // This tab is index 2; updateDefaultButton treats every index other than 0 alike.
    spgcntrl1->addTab(new EntrySettingPage, QStringLiteral("开单设置"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(spgcntrl1);
    lay->addLayout(buildCapitalStyleRow());

    // Ticks every second from the end of the constructor onwards. Each tick counts m_tag down
    // towards restoring the caption.
    tmrAutoHideMsg = new QTimer(this);
    tmrAutoHideMsg->setObjectName(QStringLiteral("tmrAutoHideMsg"));
    tmrAutoHideMsg->setInterval(1000);

    connect(btnSaveBase, &QPushButton::clicked, this, &TfrmPrintSetting::btnSaveBaseClick);
    connect(btnSaveLian, &QPushButton::clicked, this, &TfrmPrintSetting::btnSaveLianClick);
    // The preview and the … button run the same chooser. The member path is passed by reference,
    // so a chosen file updates it.
    auto chooseLogo = [this] { choosePicture(QStringLiteral("选择 Logo 图片"), m_logoPath, edtLogo, imgLogo); };
    auto chooseQR = [this] { choosePicture(QStringLiteral("选择二维码图片"), m_qrPath, edtQRCode, imgQRCode); };
    // The preview follows the path as it is typed or pasted, not only at the next start.
    connect(edtLogo, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_logoPath = t.trimmed();
        showPreview(imgLogo, m_logoPath);
    });
    connect(edtQRCode, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_qrPath = t.trimmed();
        showPreview(imgQRCode, m_qrPath);
    });
    connect(imgLogo, &ClickableLabel::clicked, this, chooseLogo);
    connect(imgSelectLogo, &QToolButton::clicked, this, chooseLogo);
    connect(imgQRCode, &ClickableLabel::clicked, this, chooseQR);
    connect(imgSelectQRCode, &QToolButton::clicked, this, chooseQR);
    // A ticked copy makes its label editable. LoadPrintSettings also sets the enabled state
    // directly, because setChecked to an unchanged value emits no toggled signal.
    connect(chkLian2, &QCheckBox::toggled, edtLian2, &QLineEdit::setEnabled);
    connect(chkLian3, &QCheckBox::toggled, edtLian3, &QLineEdit::setEnabled);
    connect(tmrAutoHideMsg, &QTimer::timeout, this, &TfrmPrintSetting::tmrAutoHideMsgTimer);
    connect(spgcntrl1, &QTabWidget::currentChanged, this, &TfrmPrintSetting::updateDefaultButton);

    // Settings are loaded before the size is fixed, so the size hint already reflects the loaded
    // texts. The dialog is never smaller than 520×420.
    LoadPrintSettings();
    updateDefaultButton();
    setFixedSize(sizeHint().expandedTo(QSize(520, 420)));
    tmrAutoHideMsg->start();
    LanguageHelper::TranslateForm(this);
}

// How totals are written in capital words on new notes; saved at once.
// Words already stored with older notes stay as they were stored.
QLayout *TfrmPrintSetting::buildCapitalStyleRow()
{
    // Each item carries its CapitalStyle as an int, which the constructor's findData and the save
    // both rely on.
    cbbTotalMoneyBigStyle =
        named(new QComboBox, QStringLiteral("cbbTotalMoneyBigStyle"), QStringLiteral("大写金额格式"));
    cbbTotalMoneyBigStyle->addItem(QStringLiteral("标准写法（贰佰零柒元整）"), int(CapitalStyle::Financial));
    cbbTotalMoneyBigStyle->addItem(QStringLiteral("逐位写法（贰佰零拾柒元零角零分）"), int(CapitalStyle::PlaceByPlace));
    cbbTotalMoneyBigStyle->setToolTip(QStringLiteral("新开送货单的合计金额大写写法；已保存的送货单不变"));
    cbbTotalMoneyBigStyle->setCurrentIndex(
        cbbTotalMoneyBigStyle->findData(int(GlobalHelper::CapitalStyleSetting())));
    // Connected to activated, which fires only on a user choice, so the initial setCurrentIndex
    // does not save anything.
    connect(cbbTotalMoneyBigStyle, &QComboBox::activated, this, [this](int i) {
        const auto style = CapitalStyle(cbbTotalMoneyBigStyle->itemData(i).toInt());
        showStatus(GlobalHelper::WriteCapitalStyleSetting(style) ? QStringLiteral("保存成功")
                                                                  : QStringLiteral("保存失败"));
    });
    auto *row = new QHBoxLayout;
    row->addWidget(label(QStringLiteral("lblTotalMoneyBigStyle"), QStringLiteral("大写金额格式"), cbbTotalMoneyBigStyle));
    row->addWidget(cbbTotalMoneyBigStyle, 1);
    return row;
}

void TfrmPrintSetting::updateDefaultButton()
{
    // Enter presses the save button of the page in view.
    const bool first = spgcntrl1->currentIndex() == 0;
    // Index 0 makes btnSaveBase the default button; any other tab makes btnSaveLian the default.
    btnSaveBase->setDefault(first);
    btnSaveLian->setDefault(!first);
}

void TfrmPrintSetting::LoadPrintSettings()
{
    const PrintSettingStore::CopySettings c = PrintSettingStore::loadCopies();
    // The copy settings are always applied, and the number of copies is kept as text.
    edtPrintCopies->setText(c.printCopies);
    (c.portrait ? rbtnPortrait : rbtnLandscape)->setChecked(true);
    chkLian2->setChecked(c.lian2);
    chkLian3->setChecked(c.lian3);
    edtLian1->setText(c.lian1);
    edtLian2->setText(c.lian2Text);
    edtLian3->setText(c.lian3Text);
    edtLian2->setEnabled(c.lian2);
    edtLian3->setEnabled(c.lian3);

    const auto base = PrintSettingStore::loadBase();
    // Without stored base settings, the fields keep the defaults the constructor gave them.
    if (!base)
        return;
    m_logoPath = base->logo;
    edtLogo->setText(m_logoPath);
    showPreview(imgLogo, m_logoPath);
    m_qrPath = base->qrCode;
    edtQRCode->setText(m_qrPath);
    showPreview(imgQRCode, m_qrPath);
    edtDeliveryTitle->setText(base->deliveryTitle);
    QString remark = base->bottomRemark;
    // The remark is stored with CRLF line ends and edited with LF; btnSaveBaseClick converts it
    // back.
    remark.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mmBottomRemark->setPlainText(remark);
}

void TfrmPrintSetting::showPreview(ClickableLabel *preview, const QString &path)
{
    // An empty or blank path clears the preview, both the picture and any text such as the error
    // mark.
    if (path.trimmed().isEmpty()) {
        preview->setPixmap(QPixmap());
        preview->clear();
        return;
    }
    if (!QFileInfo(path).isFile())
        return; // half-typed: the previous preview stays
    // Decoded no larger than the preview: its pixels as the printed size
    // that reads them back at the picture's print resolution.
    const QSizeF previewMm = QSizeF(preview->width(), preview->height()) * (25.4 / Report::PictureLimits::PrintDpi);
    const QImage img = Report::readPictureFile(path, previewMm);
    if (img.isNull()) {
        preview->setPixmap(QPixmap());
        preview->setText(QStringLiteral("无法显示"));
        return;
    }
    // Stretched to fill the fixed label exactly, ignoring the aspect ratio.
    preview->setPixmap(
        QPixmap::fromImage(img.scaled(preview->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TfrmPrintSetting::choosePicture(const QString &title, QString &remembered, QLineEdit *edit,
                                     ClickableLabel *preview)
{
    const QString file =
        fileChooser()(this, title,
                      QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp);;jpg (*.jpg);;png (*.png);;bmp (*.bmp)"));
    if (!file.isEmpty()) {
        // A picture that cannot print is refused now, while another can be picked.
        QString why;
        // The empty size decodes the file only to test it; why receives the reason for a refusal.
        // After a refusal, the path remembered before stays unchanged.
        if (Report::readPictureFile(file, QSizeF(), &why).isNull())
            ADOHelper::ShowWarningBox(
                QStringLiteral("无法使用图片 %1：%2").arg(QDir::toNativeSeparators(file), why));
        else
            remembered = file; // kept whole: quotes are legal in paths and the value is bound
    }
    // Also runs after a cancel or a refusal, which puts the last good path back into the field in
    // place of any half-typed text.
    if (!remembered.trimmed().isEmpty()) {
        edit->setText(remembered);
        showPreview(preview, remembered);
    }
}

void TfrmPrintSetting::showStatus(const QString &message)
{
    // Each message stays its full five seconds, also a second one soon after.
    m_tag = 5;
    if (!tmrAutoHideMsg->isActive())
        tmrAutoHideMsg->start();
    // The title joins the caption, the hint and the current time, so two equal messages in a row
    // can still be told apart.
    setWindowTitle(QStringLiteral("%1 %2 %3").arg(LanguageHelper::Text(Caption),
                                                  LanguageHelper::Hint(QStringLiteral("提示: ") +
                                                                       LanguageHelper::Text(message)),
                                                  Clock::now().toString(QStringLiteral("HH:mm:ss"))));
}

void TfrmPrintSetting::btnSaveBaseClick()
{
    PrintSettingStore::BaseSettings s;
    s.logo = edtLogo->text().trimmed();
    s.qrCode = edtQRCode->text().trimmed();
    s.deliveryTitle = edtDeliveryTitle->text().trimmed();
    // The text is trimmed first, so leading and trailing blank lines are dropped, and then
    // newlines become CRLF for storage.
    s.bottomRemark = mmBottomRemark->toPlainText().trimmed().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const auto r = PrintSettingStore::saveBase(s);
    // Only SaveResult::Saved counts as success; every other result is reported as a failure.
    showStatus(r == PrintSettingStore::SaveResult::Saved ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
}

void TfrmPrintSetting::btnSaveLianClick()
{
    // Checked again because the validator lets the field be left empty while editing. On failure
    // it switches to the copies tab, selects the bad text and saves nothing.
    if (!PrintSettingStore::isValidCopies(edtPrintCopies->text())) {
        showStatus(QStringLiteral("打印份数须为 1 到 99 的整数，未保存"));
        spgcntrl1->setCurrentIndex(1);
        edtPrintCopies->setFocus();
        edtPrintCopies->selectAll();
        return;
    }
    PrintSettingStore::CopySettings c;
    c.portrait = rbtnPortrait->isChecked();
    c.printCopies = edtPrintCopies->text();
    c.lian2 = chkLian2->isChecked();
    c.lian3 = chkLian3->isChecked();
    c.lian1 = edtLian1->text();
    c.lian2Text = edtLian2->text();
    c.lian3Text = edtLian3->text();
    // All copy settings are written together; on failure the message says the settings file could
    // not be written.
    showStatus(PrintSettingStore::saveCopies(c) ? QStringLiteral("保存成功")
                                                : QStringLiteral("保存失败，无法写入设置文件"));
}

void TfrmPrintSetting::tmrAutoHideMsgTimer()
{
    // On the fifth tick after the last showStatus the caption is restored and the count starts
    // again. Since the timer never stops, later ticks keep resetting the same caption.
    if (--m_tag <= 0) {
        setWindowTitle(LanguageHelper::Text(Caption));
        m_tag = 5;
    }
}

#include "ufrmTranslate.h"

#include "LanguageHelper.h"
#include "LanguageNotifier.h"
#include "ListGrid.h"
#include "MessageSink.h"

#include <QAbstractItemDelegate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

constexpr int ColNo = 0;
constexpr int ColKey = 1;
constexpr int ColValue = 2;

// A language file keeps at most this many characters of a value; a longer
// text would come back cut short.
constexpr int MaxValueLength = 2047;

const QColor Changed(Qt::red);
const QColor UnsavedBackground(255, 214, 214);

} // namespace

TfrmTranslate::TfrmTranslate(QWidget *parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmTranslate"));
    setWindowTitle(QStringLiteral("自定义文字"));
    setAccessibleName(windowTitle());

    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setText(
        QStringLiteral("1、双击【默认文字】列的文本时，可恢复默认文字\r\n2、当【默认文字】和【自定义文字】不相同时显示"
                       "红色字体\r\n"));
    lbl1->setAccessibleName(QStringLiteral("说明"));
    lbl1->setTextFormat(Qt::PlainText);

    btnRefresh = new QPushButton(QStringLiteral("刷新数据"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setAccessibleName(btnRefresh->text());
    btnRefresh->setMinimumSize(96, 30);

    sg = new ListGrid(this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setAccessibleName(windowTitle());
    sg->setDefaultRowHeight(25);
    sg->setHeadings({QStringLiteral("序号"), QStringLiteral("默认文字"), QStringLiteral("自定义文字")});
    sg->setColumnWidths({60, 300, 300});
    sg->setColumnEditor(ColValue, ListGrid::Editor::Text);
    sg->setEditing(true);
    // The editor opens as soon as a cell is entered, as in a sheet.
    sg->setEditTriggers(sg->editTriggers() | QAbstractItemView::CurrentChanged);
    sg->setCanEdit([this](int row, int col) { return sgCanEditCell(row, col); });
    sg->setFontColorFn([this](int row, int col) { return sgGetCellColor(row, col); });
    sg->setAlignmentFn([this](int row, int col) { return sgGetAlignment(row, col); });
    sg->setBackgroundFn(
        [this](int row, int col) { return col == ColValue && m_unsaved.contains(row) ? UnsavedBackground : QColor(); });
    sg->horizontalHeader()->setStretchLastSection(true);

    auto *top = new QHBoxLayout;
    top->addWidget(lbl1, 1);
    top->addWidget(btnRefresh, 0, Qt::AlignTop);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->addLayout(top);
    lay->addWidget(sg, 1);
    resize(720, 560);

    connect(btnRefresh, &QPushButton::clicked, this, &TfrmTranslate::btnRefreshClick);
    // The view drops a double-click whose first press closed an editor,
    // which is the usual case here (the text cell always has one open), so
    // the double-click is taken from the viewport itself.
    sg->viewport()->installEventFilter(this);
    connect(sg, &ListGrid::cellEdited, this, &TfrmTranslate::sgEditCellDone);
    connect(sg, &ListGrid::editorCreated, this, [](QWidget *editor, int, int) {
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->setMaxLength(MaxValueLength);
    });
    // Enter commits and goes on to the next entry's text; on the last entry
    // the editor opens again, as the text cell always has one.
    connect(sg->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint != QAbstractItemDelegate::SubmitModelCache)
                    return;
                const int row = sg->currentRow();
                if (row < 1)
                    return;
                QTimer::singleShot(0, this, [this, row] {
                    if (sg->currentRow() != row || sg->currentCol() != ColValue || sg->isEditing())
                        return;
                    if (row + 1 < sg->rows())
                        sg->setCurrentCell(row + 1, ColValue);
                    else
                        sg->edit(sg->currentIndex());
                });
            });
    // After a switch of language the list shows the new language's entries.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, &TfrmTranslate::FillGrid);

    FillGrid();
    LanguageHelper::TranslateForm(this);
}

// The base destructor still hides the window, and an open editor commits on
// losing focus; by then this window's members are gone.
TfrmTranslate::~TfrmTranslate()
{
    sg->disconnect(this);
    sg->itemDelegate()->disconnect(this);
}

void TfrmTranslate::FillGrid()
{
    m_language = LanguageHelper::LanguageFromSettings();
    bool ok = false;
    const auto entries = LanguageHelper::ReadTranslations(m_language, &ok);
    std::vector<QString> cells;
    cells.reserve(size_t(entries.size()) * 3);
    m_stored.assign(size_t(entries.size()) + 1, QString());
    for (int i = 0; i < entries.size(); ++i) {
        cells.push_back(QString::number(i + 1));
        cells.push_back(entries[i].first);
        cells.push_back(entries[i].second);
        m_stored[size_t(i) + 1] = entries[i].second;
    }
    m_unsaved.clear();
    sg->fill(std::move(cells));
}

void TfrmTranslate::btnRefreshClick()
{
    if (!m_unsaved.isEmpty() &&
        !MessageSink::show(
            MessageSink::Kind::Confirm, QStringLiteral("确认"),
            QStringLiteral("有 %1 条自定义文字未能保存，刷新将放弃这些修改。是否继续？").arg(m_unsaved.size())))
        return;
    FillGrid();
    const QString path = LanguageHelper::LanguageFile(m_language);
    if (QFileInfo::exists(path) && sg->dataRows() == 0 && !QFileInfo(path).isReadable())
        MessageSink::show(MessageSink::Kind::Hint, QStringLiteral("提示"),
                          QStringLiteral("无法读取语言文件：%1").arg(QDir::toNativeSeparators(path)));
}

bool TfrmTranslate::sgCanEditCell(int row, int col) const
{
    return row > 0 && col == ColValue;
}

void TfrmTranslate::sgDblClickCell(int row, int col)
{
    if (row < 1 || row >= sg->rows() || (col != ColNo && col != ColKey))
        return;
    const QString key = sg->cell(row, ColKey);
    sg->setCell(row, ColValue, key);
    saveEntry(row, key);
}

void TfrmTranslate::sgEditCellDone(int row, int col)
{
    if (row < 1 || row >= sg->rows() || col != ColValue)
        return;
    const QString value = sg->cell(row, ColValue);
    // Leaving a cell commits it; only a change (or a retry) is written.
    if (size_t(row) < m_stored.size() && value == m_stored[size_t(row)] && !m_unsaved.contains(row))
        return;
    saveEntry(row, value);
}

void TfrmTranslate::saveEntry(int row, const QString &value)
{
    const QString key = sg->cell(row, ColKey);
    const bool ok = LanguageHelper::WriteTranslationIn(m_language, key, value);
    if (ok) {
        if (size_t(row) < m_stored.size())
            m_stored[size_t(row)] = value;
        m_unsaved.remove(row);
    } else {
        m_unsaved.insert(row);
        reportUnsaved(key);
    }
    sg->viewport()->update();
}

// Shown after the edit has finished: the write runs while the editor closes,
// which is no moment for a modal box.
void TfrmTranslate::reportUnsaved(const QString &key)
{
    if (m_reportPending)
        return;
    m_reportPending = true;
    const QString path = QDir::toNativeSeparators(LanguageHelper::LanguageFile(m_language));
    QTimer::singleShot(0, this, [this, key, path] {
        m_reportPending = false;
        MessageSink::show(MessageSink::Kind::Error, QStringLiteral("提示"),
                          QStringLiteral("“%1”的自定义文字未能保存：无法写入语言文件 %2\n"
                                         "请检查该文件是否可写，再修改一次该单元格或点击“刷新数据”放弃修改。")
                              .arg(key, path));
    });
}

QColor TfrmTranslate::sgGetCellColor(int row, int col) const
{
    if (row < 1 || (col != ColKey && col != ColValue))
        return QColor();
    return sg->cell(row, ColKey) != sg->cell(row, ColValue) ? Changed : QColor();
}

Qt::Alignment TfrmTranslate::sgGetAlignment(int, int col) const
{
    return (col == ColNo ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool TfrmTranslate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sg->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex index = sg->indexAt(me->position().toPoint());
        if (me->button() == Qt::LeftButton && index.isValid())
            sgDblClickCell(index.row() + 1, index.column());
    }
    return ToolWindow::eventFilter(watched, event);
}

/*
 * Tests ListGrid, a table widget whose row 0 is the heading row and whose data rows are numbered
 * from 1, and ExportGridToExcel, which writes such a grid to an xlsx workbook. The Fixture builds
 * a shown, focused grid. The tests drive it through its setters, through key and mouse events, and
 * through QSignalSpy on the grid and its model. The export tests read the workbook back with
 * readFirstSheet and zipEntry, and work inside a TestEnv folder. They also use DiskFull and the
 * process umask; the umask is restored right after each export. Each test builds its own grid, so
 * no test depends on another's state.
 */
#include "DiskFull.h"
#include "GridExport.h"
#include "ListGrid.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "XlsxRead.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <sys/stat.h>

namespace
{
// A shown grid with a heading row and n numbered rows of three columns.
struct Fixture {
    ListGrid grid;
    // Cells go to fill() flat and row by row, three per row: rows = 2 gives
    // {"1","品1","10","2","品2","20"}. The heading takes grid row 0, so data row r keeps grid row r.
    explicit Fixture(int rows = 3)
    {
        // A fixed size gives visualRect and viewport heights room for the geometry checks.
        grid.resize(600, 400);
        grid.setHeadings({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("数量")});
        std::vector<QString> cells;
        for (int r = 1; r <= rows; ++r)
            cells.insert(cells.end(), {QString::number(r), QStringLiteral("品%1").arg(r), QString::number(r * 10)});
        grid.fill(std::move(cells));
        // The grid must be shown, active and focused, or QTest key clicks and mouse clicks would
        // not reach it.
        grid.show();
        grid.activateWindow();
        grid.setFocus();
    }
    // Typing as an input method delivers it: whole characters, CJK included.
    static void type(QWidget *w, const QString &text)
    {
        // Each character goes out as its own KeyPress with key code 0 and the character as its
        // text, with no release. The editor therefore sees text, not key codes.
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    // Grid rows count the heading and model rows do not, hence row - 1: center(2, 1) is the centre
    // of model index (1, 1).
    QPoint center(int row, int col) { return grid.visualRect(grid.gridModel()->index(row - 1, col)).center(); }
};
} // namespace

class TestListGrid : public QObject
{
    Q_OBJECT
private slots:
    // rows() counts the heading, while dataRows() and the model's rowCount() do not. Writing row 0
    // renames the column in the model's horizontal header.
    void rowsCountTheHeading()
    {
        ListGrid g;
        g.setColumns(3);
        QCOMPARE(g.rows(), 1);
        g.setRows(4);
        QCOMPARE(g.dataRows(), 3);
        QCOMPARE(g.gridModel()->rowCount(), 3);
        // With four rows, 3 is the last valid row, since rows run 0 to 3.
        QVERIFY(g.setCell(3, 2, QStringLiteral("末")));
        QVERIFY(g.setCell(0, 1, QStringLiteral("名称")));
        QCOMPARE(g.cell(0, 1), QStringLiteral("名称"));
        QCOMPARE(g.gridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
        QVERIFY(!g.setCell(4, 0, QStringLiteral("x"))); // below the last row
        QVERIFY(!g.setCell(1, 3, QStringLiteral("x"))); // beyond the last column
        QCOMPARE(g.cell(9, 9), QString());
        g.setRows(2); // drops rows 2 and 3
        QCOMPARE(g.rows(), 2);
        g.setRows(4);
        QCOMPARE(g.cell(3, 2), QString()); // a dropped row comes back empty
        // The heading row is never dropped: asking for zero rows leaves one, and its text stays.
        g.setRows(0);
        QCOMPARE(g.rows(), 1);
        QCOMPARE(g.cell(0, 1), QStringLiteral("名称"));
    }

    // A bulk fill must reach views as a single reset, not as one notice per row.
    void fillIsOneReset()
    {
        ListGrid g;
        g.setColumns(3);
        QSignalSpy reset(g.gridModel(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(g.gridModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(g.gridModel(), &QAbstractItemModel::rowsInserted);
        // 300001 cells at three per row make 100000 full rows plus one row with a single cell.
        // That is 100001 data rows, or 100002 with the heading.
        std::vector<QString> cells(100000 * 3 + 1, QStringLiteral("x")); // last row partial
        g.fill(std::move(cells));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(g.rows(), 100002);
        QCOMPARE(g.cell(100001, 0), QStringLiteral("x"));
        QCOMPARE(g.cell(100001, 1), QString()); // padded
    }

    // Clearing a block of lines (the entry grid after a store) is one change
    // notice over the block; cells outside it stay, and an empty block says
    // nothing.
    void clearCellsIsOneChange()
    {
        Fixture f(50);
        QSignalSpy changed(f.grid.gridModel(), &QAbstractItemModel::dataChanged);
        // The block is grid rows 2 to 49 and columns 1 to 2. The notice runs in model rows, so it
        // spans (1, 1) to (48, 2).
        f.grid.clearCells(2, 49, 1, 2);
        QCOMPARE(changed.count(), 1);
        const auto args = changed.takeFirst();
        QCOMPARE(args.at(0).toModelIndex(), f.grid.gridModel()->index(1, 1));
        QCOMPARE(args.at(1).toModelIndex(), f.grid.gridModel()->index(48, 2));
        QCOMPARE(f.grid.rowTexts(1), QStringList({QStringLiteral("1"), QStringLiteral("品1"), QStringLiteral("10")}));
        QCOMPARE(f.grid.rowTexts(2), QStringList({QStringLiteral("2"), QString(), QString()}));
        QCOMPARE(f.grid.rowTexts(50), QStringList({QStringLiteral("50"), QStringLiteral("品50"), QStringLiteral("500")}));
        // The spy is empty after takeFirst. Clearing cells that are already empty must raise no
        // notice at all.
        f.grid.clearCells(2, 49, 1, 2);
        QCOMPARE(changed.count(), 0);
        // The block is clipped to rows 10 to 50 and columns 1 to 2. Row 50 still had text there,
        // so exactly one notice follows.
        f.grid.clearCells(10, 900, 1, 9); // past the grid: only what exists
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.grid.cell(50, 1), QString());
        QCOMPARE(f.grid.cell(50, 0), QStringLiteral("50"));
    }

    // A width of -1 hides a column. The hidden state and the other widths must survive a fill and
    // a change in the column count.
    void columnsKeepCellsAndWidths()
    {
        Fixture f;
        f.grid.setColumnWidths({50, -1, 120});
        QCOMPARE(f.grid.columnWidthPx(1), -1);
        QVERIFY(f.grid.isColumnHidden(1));
        QCOMPARE(f.grid.cell(2, 1), QStringLiteral("品2")); // hidden, still readable
        // A new fill must not show the hidden column again or lose widths.
        f.grid.fill({QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("x")});
        QVERIFY(f.grid.isColumnHidden(1));
        QCOMPARE(f.grid.columnWidthPx(2), 120);
        // Widening to four columns keeps the cell just filled, and column 1 stays hidden.
        f.grid.setColumns(4);
        QCOMPARE(f.grid.cell(1, 1), QStringLiteral("7"));
        QVERIFY(f.grid.isColumnHidden(1));
        // A real width replaces the -1 that hid the column.
        f.grid.setColumnWidthPx(1, 80);
        QCOMPARE(f.grid.columnWidthPx(1), 80);
    }

    // A heading reworded longer (another language) widens its column so it
    // is read whole, in a grid and in any table view; wider ones stay.
    void headingsAreNeverCut()
    {
        Fixture f;
        f.grid.setColumnWidths({30, 40, 300});
        const QString longer = QStringLiteral("Customer phone number");
        // needed is the heading's text width in the header's own font. Each check below requires
        // the column to be wider than that.
        const int needed = f.grid.horizontalHeader()->fontMetrics().horizontalAdvance(longer);
        f.grid.setCell(0, 1, longer);
        QVERIFY(f.grid.columnWidthPx(1) > needed);
        f.grid.fill({QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("x")});
        QVERIFY(f.grid.columnWidthPx(1) > needed); // a new fill keeps it whole
        // Asking for a width narrower than the heading still leaves the column wide enough to show
        // it.
        f.grid.setColumnWidthPx(1, 40);
        QVERIFY(f.grid.columnWidthPx(1) > needed); // so does the owner's width
        QCOMPARE(f.grid.columnWidthPx(2), 300);

        QStandardItemModel m(1, 2);
        QTableView v;
        v.setModel(&m);
        v.setColumnWidth(0, 20);
        v.setColumnWidth(1, 400);
        // Hooked on before the labels change, so the widening must follow later header changes.
        // Column 1 was already wider than its label and keeps 400.
        ListGrid::keepHeadingsWhole(&v);
        m.setHorizontalHeaderLabels({longer, QStringLiteral("x")});
        QVERIFY(v.columnWidth(0) > needed);
        QCOMPARE(v.columnWidth(1), 400);
    }

    void rowHeightAndVisibleRows()
    {
        Fixture f(20);
        // With rows 25 pixels high, ten visible rows need at least 250 pixels. The range allows
        // less than one more row for frame and rounding.
        f.grid.setDefaultRowHeight(25);
        QCOMPARE(f.grid.rowHeight(5), 25);
        f.grid.setVisibleRows(10);
        const int inside = f.grid.viewport()->height();
        QVERIFY2(inside >= 250 && inside < 275, qPrintable(QString::number(inside)));
    }

    // The editor kind travels as an int and is turned back into ListGrid::Editor in the test. The
    // Number rows show that letters are dropped and only the first point is kept, so "1a2.5x"
    // gives "12.5" and "3.1.4" gives "3.14". A Combo also takes text that is not in its list.
    void editorsPerColumn_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text") << int(ListGrid::Editor::Text) << QStringLiteral("ab c") << QStringLiteral("ab c");
        QTest::newRow("number drops letters")
            << int(ListGrid::Editor::Number) << QStringLiteral("1a2.5x") << QStringLiteral("12.5");
        QTest::newRow("number one point")
            << int(ListGrid::Editor::Number) << QStringLiteral("3.1.4") << QStringLiteral("3.14");
        QTest::newRow("combo free text") << int(ListGrid::Editor::Combo) << QStringLiteral("箱x")
                                         << QStringLiteral("箱x");
    }
    // F2 opens the editor, a child named "gridEditor", on the current cell. Ctrl+A selects the old
    // text so the typing replaces it. Return commits, and cellEdited then carries grid
    // coordinates.
    void editorsPerColumn()
    {
        QFETCH(int, editor);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f;
        f.grid.setEditing(true);
        f.grid.setColumnEditor(2, ListGrid::Editor(editor));
        QList<QPair<int, int>> asked;
        // The callback records each call, so the test can see when combo items are asked for and
        // for which cell.
        f.grid.setComboItems([&](int row, int col) {
            asked.append({row, col});
            return QStringList{QStringLiteral("个"), QStringLiteral("箱")};
        });
        QSignalSpy edited(&f.grid, &ListGrid::cellEdited);
        f.grid.setCurrentCell(2, 2);
        QTest::keyClick(&f.grid, Qt::Key_F2);
        QWidget *e = f.grid.findChild<QWidget *>(QStringLiteral("gridEditor"));
        QVERIFY(e);
        if (ListGrid::Editor(editor) == ListGrid::Editor::Combo) {
            auto *combo = qobject_cast<QComboBox *>(e);
            QVERIFY(combo);
            e = combo->lineEdit();
            QCOMPARE(combo->count(), 2);
            // The items were asked for exactly once, for grid cell (2, 2), which is where the
            // combo opened.
            QCOMPARE(asked, (QList<QPair<int, int>>{{2, 2}}));
        } else {
            QVERIFY(qobject_cast<QLineEdit *>(e));
        }
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        Fixture::type(e, typed);
        QTest::keyClick(e, Qt::Key_Return);
        // QTRY_COMPARE waits, because the commit can land after the key event returns.
        QTRY_COMPARE(f.grid.cell(2, 2), stored);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.first().at(0).toInt(), 2);
        QCOMPARE(edited.first().at(1).toInt(), 2);
    }

    // An editor opens only when editing is on, the column has an editor, the column is not fixed,
    // and the setCanEdit callback agrees. Setting one fixed column makes column 0 fixed, and that
    // wins even over an editor set afterwards.
    void noEditorWhereNotAllowed()
    {
        Fixture f;
        f.grid.setEditing(true);
        f.grid.setColumnEditor(1, ListGrid::Editor::Text);
        f.grid.setFixedColumns(1);
        f.grid.setColumnEditor(0, ListGrid::Editor::Text); // fixed wins
        f.grid.setCanEdit([](int row, int) { return row != 3; });
        f.grid.setCurrentCell(1, 2); // column without an editor
        QTest::keyClick(&f.grid, Qt::Key_F2);
        QVERIFY(!f.grid.isEditing());
        f.grid.setCurrentCell(1, 0);
        QTest::keyClick(&f.grid, Qt::Key_F2);
        QVERIFY(!f.grid.isEditing());
        f.grid.setCurrentCell(3, 1); // refused by the owner
        QTest::keyClick(&f.grid, Qt::Key_F2);
        QVERIFY(!f.grid.isEditing());
        f.grid.setCurrentCell(2, 1);
        QTest::keyClick(&f.grid, Qt::Key_F2);
        QVERIFY(f.grid.isEditing());
    }

    void tabMovesBetweenCells()
    {
        Fixture f;
        f.grid.setEditing(true);
        // With tab between cells on, Tab commits the cell and opens the editor on the next column
        // of the same row.
        f.grid.setTabBetweenCells(true);
        f.grid.setColumnEditor(1, ListGrid::Editor::Text);
        f.grid.setColumnEditor(2, ListGrid::Editor::Number);
        f.grid.setCurrentCell(1, 1);
        QTest::keyClick(&f.grid, Qt::Key_F2);
        auto *e = f.grid.findChild<QLineEdit *>(QStringLiteral("gridEditor"));
        QVERIFY(e);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        Fixture::type(e, QStringLiteral("螺丝"));
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_COMPARE(f.grid.cell(1, 1), QStringLiteral("螺丝"));
        QCOMPARE(f.grid.currentRow(), 1);
        QCOMPARE(f.grid.currentCol(), 2);
        QVERIFY(f.grid.isEditing());
    }

    // With row selection on, there is no current row (-1) until one is set. Setting a cell selects
    // one whole row, which is model row 2 for grid row 3.
    void rowSelectionAndCurrentCell()
    {
        Fixture f;
        f.grid.setRowSelect(true);
        QCOMPARE(f.grid.currentRow(), -1);
        f.grid.setCurrentCell(3, 1);
        QCOMPARE(f.grid.currentRow(), 3);
        QCOMPARE(f.grid.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(f.grid.selectionModel()->selectedRows().first().row(), 2);
        // Row 99 does not exist, so the current row stays at 3.
        f.grid.setCurrentCell(99, 0); // ignored
        QCOMPARE(f.grid.currentRow(), 3);
    }

    void mouseAndKeyEvents()
    {
        Fixture f;
        QSignalSpy clicked(&f.grid, &ListGrid::cellClicked);
        QSignalSpy dbl(&f.grid, &ListGrid::cellDoubleClicked);
        QSignalSpy heading(&f.grid, &ListGrid::headingClicked);
        // QSignalSpy can only store a QKeyEvent * argument once that type is registered.
        qRegisterMetaType<QKeyEvent *>();
        QSignalSpy keys(&f.grid, &ListGrid::keyPressed);
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.center(2, 1));
        QCOMPARE(clicked.count(), 1);
        // Clicked cells are reported in grid rows, so model row 1 comes back as row 2.
        QCOMPARE(clicked.first(), (QList<QVariant>{2, 1}));
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.center(3, 2));
        QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, f.center(3, 2));
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(dbl.first(), (QList<QVariant>{3, 2}));
        QHeaderView *h = f.grid.horizontalHeader();
        // The point is 5 pixels into heading section 2 and 5 pixels down, which lands on that
        // column's heading.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(heading.count(), 1);
        QCOMPARE(heading.first().at(0).toInt(), 2);

        // A key the owner takes is not handled by the grid as well.
        f.grid.setCurrentCell(1, 0);
        // Accepting Down in a keyPressed handler keeps the grid from moving, so row 1 stays
        // current. Ctrl+End is left alone, so the grid handles it and jumps to the last row, 3.
        connect(&f.grid, &ListGrid::keyPressed, &f.grid, [](QKeyEvent *e) {
            if (e->key() == Qt::Key_Down)
                e->accept();
        });
        QTest::keyClick(&f.grid, Qt::Key_Down);
        QCOMPARE(f.grid.currentRow(), 1);
        QTest::keyClick(&f.grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(f.grid.currentRow(), 3);
        // At least two, because the Control key's own press may be reported too.
        QVERIFY(keys.count() >= 2); // Down, End (and the Control key itself)
    }

    void alignmentAndColourCallbacks()
    {
        Fixture f;
        // The column alignment shows in every cell of the column through TextAlignmentRole.
        f.grid.setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        const QModelIndex i = f.grid.gridModel()->index(0, 2);
        QCOMPARE(i.data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
        // The colour callback takes grid rows, so model row 1 is asked as row 2. An invalid QColor
        // leaves ForegroundRole unset.
        f.grid.setFontColorFn([](int row, int col) { return row == 2 && col == 1 ? QColor(Qt::red) : QColor(); });
        QCOMPARE(f.grid.gridModel()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!f.grid.gridModel()->index(0, 1).data(Qt::ForegroundRole).isValid());
        // The per-cell callback overrides the alignment set for the column.
        f.grid.setAlignmentFn([](int, int) { return Qt::AlignCenter; });
        QCOMPARE(i.data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    }

    // setMoreRows feeds rows in batches as the view fetches more. The first batch comes without
    // any scrolling, and further batches come while scrolling to the bottom.
    void rowsArriveWhileScrolling()
    {
        Fixture f(0);
        int batches = 0;
        f.grid.gridModel()->setMoreRows([&batches] {
            std::vector<QString> cells;
            // Calls 0, 1 and 2 return 100 rows each. Call 3 returns nothing, which ends fetching
            // at 300 rows and leaves canFetchMore false.
            if (batches++ >= 3)
                return cells;
            for (int i = 0; i < 100; ++i)
                cells.insert(cells.end(), {QString::number(i), QStringLiteral("n"), QString()});
            return cells;
        });
        QTRY_VERIFY(f.grid.dataRows() >= 100);
        for (int i = 0; i < 10; ++i) {
            f.grid.scrollToBottom();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(f.grid.dataRows(), 300);
        QVERIFY(!f.grid.gridModel()->canFetchMore(QModelIndex()));
    }

    // Five columns and three data rows. Row r of the grid lands on sheet row r + 1, so the
    // headings are row 1. Checks that text survives whole, newlines and &, <, ' included, and that
    // only the numeric column writes plain numbers.
    void exportReadsBack()
    {
        TestEnv env(false);
        Fixture f(0);
        f.grid.setHeadings({QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("客户名称"),
                            QStringLiteral("金额"), QStringLiteral("编码")});
        f.grid.setColumnWidthPx(1, -1);
        f.grid.setColumnNumeric(3, true);
        // 15 cells at five per row make three data rows. The empty strings become C4 and E4, which
        // are not written.
        f.grid.fill({QStringLiteral("1"), QStringLiteral("17"), QStringLiteral("砚溪五金\n二店"),
                     QStringLiteral("12.50"), QStringLiteral("007"), QStringLiteral("2"), QStringLiteral("18"),
                     QStringLiteral("O'Brien & <Co>"), QStringLiteral("-3"), QStringLiteral("1e5"), QStringLiteral("3"),
                     QStringLiteral("19"), QString(), QStringLiteral("1,000"), QString()});
        const QString path = env.path(QStringLiteral("统计.xlsx"));
        // A file already at the path must be replaced by the export.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QString error;
        QVERIFY2(ExportGridToExcel(&f.grid, path, &error), qPrintable(error));
        const QMap<QString, XlsxCell> cells = readFirstSheet(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A reference with no cell gives a default XlsxCell, so an absent cell reads as empty and
        // not a number.
        auto text = [&](const char *ref) { return cells.value(QString::fromLatin1(ref)).text; };
        auto isNumber = [&](const char *ref) { return cells.value(QString::fromLatin1(ref)).number; };
        QCOMPARE(text("A1"), QStringLiteral("序号"));
        QCOMPARE(text("B1"), QStringLiteral("ID")); // hidden columns are exported too
        QCOMPARE(text("C1"), QStringLiteral("客户名称"));
        QCOMPARE(text("C2"), QStringLiteral("砚溪五金\n二店"));
        QCOMPARE(text("C3"), QStringLiteral("O'Brien & <Co>"));
        QVERIFY(isNumber("D2"));
        QCOMPARE(text("D2").toDouble(), 12.5);
        QVERIFY(isNumber("D3"));
        // "1,000" has a grouping mark, so the numeric column still keeps it as text. "12.50" and
        // "-3" become numbers.
        QVERIFY(!isNumber("D4")); // grouping: kept as text
        QCOMPARE(text("D4"), QStringLiteral("1,000"));
        QVERIFY(!isNumber("E2")); // not a numeric column
        QCOMPARE(text("E2"), QStringLiteral("007"));
        QCOMPARE(text("E3"), QStringLiteral("1e5"));
        QCOMPARE(text("A2"), QStringLiteral("1"));
        QVERIFY(!cells.contains(QStringLiteral("C4")));
        QVERIFY(!cells.contains(QStringLiteral("A5")));
        // The two-decimal look of the amount travels as the cell's format.
        QVERIFY(zipEntry(path, "xl/styles.xml").contains("formatCode=\"0.00\""));
        // Temporary files whose names hold ".export-", hidden ones included, must all be gone
        // after the export.
        QVERIFY(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".export-")).isEmpty());
    }

    void exportFailsCleanly()
    {
        TestEnv env(false);
        Fixture f;
        QString error;
        // A folder that does not exist, an empty path, and a folder in place of the file must each
        // fail, with error text set for the missing folder.
        QVERIFY(!ExportGridToExcel(&f.grid, env.path(QStringLiteral("missing/x.xlsx")), &error));
        QVERIFY(error.contains(QStringLiteral("不存在")));
        QVERIFY(!ExportGridToExcel(&f.grid, QString(), &error));
        const QString blocked = env.path(QStringLiteral("dir.xlsx"));
        QVERIFY(QDir().mkpath(blocked)); // a folder stands where the file should go
        QVERIFY(!ExportGridToExcel(&f.grid, blocked, &error));
        // The folder blocking the path is left as it was.
        QVERIFY(QFileInfo(blocked).isDir());
        QVERIFY(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".export-")).isEmpty());
    }

    // A full disk while the workbook is written: the real cause, no file in
    // place, the file it would have replaced untouched, nothing left over.
    void exportOnFullDisk_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a file") << true;
    }
    void exportOnFullDisk()
    {
        QFETCH(bool, existing);
        TestEnv env(false);
        // 2000 rows, so the workbook is large enough to run into the DiskFull limit.
        Fixture f(2000);
        const QString folder = env.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/列表.xlsx");
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QString error;
        {
            // The limit holds only while full is in scope. ok() confirms it took hold, so the
            // failure below comes from it.
            DiskFull full(1024);
            QVERIFY(full.ok());
            QVERIFY(!ExportGridToExcel(&f.grid, path, &error));
        }
        QVERIFY2(error.contains(QStringLiteral("磁盘已满")), qPrintable(error));
        // Hidden files are listed too, so no temporary file escapes the check. The folder holds
        // only the old file, or nothing at all.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{QStringLiteral("列表.xlsx")} : QStringList());
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
        }
        // Once the limit is lifted the same export succeeds, so the failure left nothing behind to
        // block it.
        QVERIFY2(ExportGridToExcel(&f.grid, path, &error), qPrintable(error));
    }

    // An export is the user's file to hand on: it takes the user's umask.
    void exportFollowsUmask_data()
    {
        // The expected mode is 0666 with the mask's bits removed: 0666 & ~022 = 0644, & ~077 =
        // 0600, & ~002 = 0664.
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("077") << 077 << 0600;
        QTest::newRow("002") << 002 << 0664;
    }
    void exportFollowsUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        TestEnv env(false);
        Fixture f;
        const mode_t old = ::umask(mode_t(mask));
        const QString path = env.path(QStringLiteral("x.xlsx"));
        QString error;
        const bool ok = ExportGridToExcel(&f.grid, path, &error);
        ::umask(old);
        QVERIFY2(ok, qPrintable(error));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        // Only the permission bits are compared; the file type bits are masked off.
        QCOMPARE(int(st.st_mode & 0777), mode);
    }
};

KAIDAN_TEST(TestListGrid)
#include "tst_ListGrid.moc"

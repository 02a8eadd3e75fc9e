// Hot paths of the delivery notes against raw SQLite doing the same work in
// the same run. KAIDAN_BENCH_NOTES sets the size of the history (default
// 1,000,000 notes; the data folder is generated once and reused).
#include "ADOHelper.h"
#include "AppPaths.h"
#include "BenchData.h"
#include "BenchShapes.h"
#include "Database.h"
#include "BackupStore.h"
#include "DeliveryEntryPage.h"
#include "DeliveryHistoryPage.h"
#include "DeliveryListModel.h"
#include "DeliveryNumber.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "ListGrid.h"
#include "MessageSink.h"
#include "PageTabs.h"
#include "Paired.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// Our full path (checks, totals and words, digit columns, number, customer,
// last prices, transaction) against the same rows written by raw prepared
// inserts in one transaction, in alternation.
void BM_Store50Lines(benchmark::State &state) { BenchShapes::storeFiftyLinesPaired(state, 2.0); }

// A fifty-line return made from a stored note (the note checked for what is
// left of every product) against the same rows written raw.
// A 50-line return from a stored note: the source read and locked, what
// it has left checked line by line, then stored, against the raw store of
// a 50-line note. Each source note is returned in `range(0)` parts before
// the next one is taken (stored untimed): 1, the usual return, and 10, a
// note taken back bit by bit.
void BM_Store50LinesReturn(benchmark::State &state)
{
    DeliveryNote source = BenchShapes::fiftyLineNote();
    for (DeliveryLine &l : source.lines)
        l.quantity = QStringLiteral("100000");
    DeliveryNote ret = BenchShapes::fiftyLineNote();
    ret.kind = NoteKind::Return;
    for (DeliveryLine &l : ret.lines)
        l.quantity = QStringLiteral("1");
    const int parts = int(state.range(0));
    int returned = parts;
    Paired::Sides sides;
    sides.beforeOurs = [&]() -> QString {
        if (returned < parts)
            return QString();
        const DeliveryStore::Result stored = DeliveryStore::AddNote(source);
        if (!stored.ok)
            return stored.message;
        ret.sourceNo = stored.deliveryNo;
        returned = 0;
        return QString();
    };
    sides.ours = [&]() -> QString {
        const DeliveryStore::Result r = DeliveryStore::AddNote(ret);
        ++returned;
        return r.ok && r.message.isEmpty() ? QString() : r.message;
    };
    sides.base = [] { return BenchShapes::storeFiftyLinesRawOnce(); };
    Paired::run(state, sides, 2.0);
}

// A message box would stop a benchmark for good: the text is kept instead.
struct KeptMessages : MessageSink::Sink {
    QString last;
    bool show(MessageSink::Kind, const QString &, const QString &text) override
    {
        last = text;
        return false;
    }
};

// The entry and history pages on the tabs of one window, joined as the main
// window joins them: the entry tab current, the history tab's caption kept
// current, its list read once (as after a look at it) and hidden.
struct DeliveryTabs {
    KeptMessages messages;
    PageTabs pages; // before the pages, so it outlives them
    DeliveryEntryPage entry;
    DeliveryHistoryPage history;
    DeliveryTabs()
    {
        MessageSink::setSink(&messages);
        QObject::connect(&entry, &DeliveryEntryPage::noteStored, &history,
                         [this](const QString &, bool added) { history.showStoredNote(added); });
        pages.addTab(&entry, QStringLiteral("送货单编辑"));
        pages.addTab(&history, history.caption());
        QObject::connect(&history, &DeliveryHistoryPage::captionChanged, &pages,
                         [this](const QString &caption) { pages.setTabCaption(1, caption); });
        pages.resize(1280, 800);
        pages.show();
        entry.prepare();
        history.prepare();
        entry.findChild<QCheckBox *>(QStringLiteral("chkUpdateCurTime"))->setChecked(false);
        pages.setCurrentWidget(&history);
        QCoreApplication::processEvents();
        pages.setCurrentWidget(&entry);
        QCoreApplication::processEvents();
    }
    ~DeliveryTabs() { MessageSink::setSink(nullptr); }
};

// The whole user path of 新增: a 50-line note on screen, the button pressed,
// the note stored, the entry cleared and painted with the next number, the
// history's count and list brought up to date behind its tab (its caption
// painted), against a raw store of the same rows (BM_Store50Lines's
// baseline) in alternation. The raw note is taken out again before the
// press: a note from elsewhere makes the history count anew.
void BM_Store50Lines_Window(benchmark::State &state)
{
    DeliveryTabs tabs;
    const DeliveryNote n = BenchShapes::fiftyLineNote();
    ListGrid *grid = tabs.entry.lineGrid();
    auto *add = tabs.entry.findChild<QPushButton *>(QStringLiteral("btnOnlyAdd"));
    QString rawNo;
    Paired::Sides sides;
    sides.beforeOurs = [&]() -> QString {
        if (!rawNo.isEmpty()) {
            for (const char *table : {"tb_DeliveryDetail", "tb_DeliveryMain"}) {
                QSqlQuery del(Database::connection());
                del.prepare(QStringLiteral("DELETE FROM %1 WHERE DeliveryNO = ?").arg(QLatin1String(table)));
                del.addBindValue(rawNo);
                del.exec();
            }
            rawNo.clear();
        }
        tabs.entry.findChild<QComboBox *>(QStringLiteral("cbbCustomerName"))->setEditText(n.customerName);
        // The date the cleanup at the end removes.
        tabs.entry.findChild<QDateEdit *>(QStringLiteral("edtDeliveryDate"))->setDate(n.deliveryDate.date());
        tabs.entry.findChild<QTimeEdit *>(QStringLiteral("stmpckrDeliveryTime"))->setTime(n.deliveryDate.time());
        for (int i = 0; i < n.lines.size(); ++i) {
            grid->setCell(i + 1, 1, n.lines[i].product);
            grid->setCell(i + 1, 2, n.lines[i].unit);
            grid->setCell(i + 1, 3, n.lines[i].quantity);
            grid->setCell(i + 1, 4, n.lines[i].price);
        }
        QCoreApplication::processEvents();
        tabs.messages.last.clear();
        return QString();
    };
    // Where our side's time goes: the press itself (store and page work)
    // and the events after it (mostly painting the cleared page).
    std::vector<double> pressMs, eventsMs;
    sides.ours = [&]() -> QString {
        QElapsedTimer t;
        t.start();
        add->click();
        pressMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        QCoreApplication::processEvents();
        eventsMs.push_back(double(t.nsecsElapsed()) / 1e6);
        return tabs.messages.last;
    };
    sides.base = [&]() -> QString { return BenchShapes::storeFiftyLinesRawOnce(&rawNo); };
    Paired::run(state, sides, 1.7);
    state.counters["notes"] = tabs.history.model()->noteCount();
    state.counters["press_ms"] = Paired::median(pressMs);
    state.counters["events_ms"] = Paired::median(eventsMs);
}

// One keystroke in the product cell of the shown entry tab, painted: 0 a
// click on an empty product cell (every product), 1 BackSpace emptying the
// cell, 2 "p" (in every product's code), 3 "螺母" arriving at once as an
// input method sends it. The picker lists the first screen and reads on as
// it is scrolled; the target is under 50 ms a key at 100,000 products.
void BM_PickerKeystroke_Window(benchmark::State &state)
{
    DeliveryTabs tabs;
    tabs.entry.activateWindow();
    ListGrid *grid = tabs.entry.lineGrid();
    auto keyText = [](const QString &text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    };
    const QPoint productCell = grid->visualRect(grid->gridModel()->index(0, 1)).center();
    const QPoint numCell = grid->visualRect(grid->gridModel()->index(0, 3)).center();
    for (auto _ : state) {
        state.PauseTiming();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, numCell);
        grid->setCell(1, 1, QString());
        QCoreApplication::processEvents();
        if (state.range(0) != 0) {
            grid->setFocus();
            grid->setCurrentCell(1, 1);
            QTest::keyClick(grid, Qt::Key_X); // opens the editor holding "x"
            if (state.range(0) != 1)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            QCoreApplication::processEvents();
        }
        state.ResumeTiming();
        switch (state.range(0)) {
        case 0: QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, productCell); break;
        case 1: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace); break;
        case 2: keyText(QStringLiteral("p")); break;
        default: keyText(QStringLiteral("螺母")); break;
        }
        QCoreApplication::processEvents();
    }
    state.counters["listed"] = tabs.entry.picker()->dataRows();
    state.counters["shown"] = tabs.entry.picker()->isVisible();
}

// One keystroke in the product cell: the search and the picker's model
// update, against a raw query reading the same first 100 rows (same filter,
// order and limit). Arg: 0 a typed word, 1 an empty cell (every product).
void BM_ProductSearch(benchmark::State &state)
{
    const bool all = state.range(0) != 0;
    const QString text = all ? QString() : QStringLiteral("螺母");
    ListGrid grid;
    grid.setColumns(6);
    Paired::Sides sides;
    sides.ours = [&]() -> QString {
        return GlobalHelper::SearchProducts(&grid, text) >= 0 ? QString() : QStringLiteral("search failed");
    };
    sides.base = [&]() -> QString {
        benchmark::DoNotOptimize(BenchData::readProductsRaw(all, 100));
        return QString();
    };
    Paired::run(state, sides, 1.5);
    state.counters["rows"] = grid.rows() - 1;
}

// History tab opened on all notes: count for the caption plus the first
// screen, against the plain count and first 50 rows.
void BM_HistoryOpen(benchmark::State &state) { BenchShapes::historyOpenPaired(state, 0); }

// The history opened and then moved far from the top: Ctrl+End (arg 0), ten
// pages upwards from the end as PageUp does (1), the middle of the list (2),
// against the history opened on its first page; target: within 2×.
void BM_HistoryJump(benchmark::State &state)
{
    DeliveryListModel model, first;
    Paired::Sides sides;
    sides.ours = [&]() -> QString {
        model.reload(0);
        const int n = model.rowCount();
        int chars = 0;
        auto read = [&](int from) {
            for (int r = qMax(0, from); r < qMin(n, from + 50); ++r)
                for (int c = 0; c < DeliveryListModel::ColumnCount; ++c)
                    chars += model.data(model.index(r, c)).toString().size();
        };
        if (state.range(0) == 0) {
            read(n - 50);
        } else if (state.range(0) == 1) {
            for (int p = 0; p < 10; ++p)
                read(n - 50 - p * DeliveryListModel::PageSize);
        } else {
            read(n / 2);
        }
        benchmark::DoNotOptimize(chars);
        return QString();
    };
    sides.base = [&] { return BenchShapes::historyOpenOnce(first); };
    // Ten pages are ten reads: held to 2× of ten first pages.
    Paired::run(state, sides, state.range(0) == 1 ? 20.0 : 2.0);
}

// Kilobytes of a line of /proc/self/status ("VmHWM:", "VmRSS:").
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A real table view on "全部单据" paged down a screen at a time (the
// scrollbar's page step, as PageDown does) from the first note to the last,
// each screen painted. The peak is reset first (/proc/self/clear_refs), so it
// is this run's own; what the process held before is reported beside it.
void BM_HistoryScrollPeakRss(benchmark::State &state)
{
    DeliveryListModel model;
    model.reload(0);
    QTableView view;
    view.resize(1200, 800);
    view.verticalHeader()->setDefaultSectionSize(30);
    view.setModel(&model);
    view.show();
    QCoreApplication::processEvents();
    const long before = statusKb("VmRSS:");
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
            state.SkipWithError("cannot reset the peak RSS");
    }
    int screens = 0;
    QScrollBar *bar = view.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(0);
        for (;;) {
            benchmark::DoNotOptimize(view.viewport()->grab());
            ++screens;
            if (bar->value() >= bar->maximum())
                break;
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
    }
    state.counters["rss_before_MB"] = double(before) / 1024.0;
    state.counters["peak_rss_MB"] = double(statusKb("VmHWM:")) / 1024.0;
    state.counters["rows"] = model.rowCount();
    state.counters["screens"] = screens;
}

// VACUUM INTO a file on a connection of its own, what
// `sqlite3 Data.db "VACUUM INTO 'copy'"` runs.
QString rawVacuum(const QString &copy)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    const QByteArray target = copy.toUtf8();
    QString error;
    if (sqlite3_open_v2(Database::path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK
        || sqlite3_bind_text(st, 1, target.constData(), -1, SQLITE_TRANSIENT) != SQLITE_OK
        || sqlite3_step(st) != SQLITE_DONE)
        error = QStringLiteral("VACUUM INTO failed");
    sqlite3_finalize(st);
    sqlite3_close(db);
    return error;
}

// The floor of any backup: the database file copied as it lies, flushed to
// disk (not a consistent copy while others write: only a yardstick).
QString rawFileCopy(const QString &copy)
{
    QFile in(Database::path()), out(copy);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot open the copy");
    QByteArray buf(8 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0)
            return QStringLiteral("read failed");
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n)
            return QStringLiteral("write failed");
    }
    out.flush();
    return ::fsync(out.handle()) == 0 ? QString() : QStringLiteral("fsync failed");
}

// A backup of the open data folder as closing the program makes it
// (BackupStore::backup), against VACUUM INTO (arg 0, target 1.2×) and
// against a plain fsync'd copy of the file (arg 1, the floor: no target).
void BM_Backup(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    QString ours;
    Paired::Sides sides;
    sides.ours = [&]() -> QString {
        const BackupStore::BackupResult r = BackupStore::backup(dir.path(), [](qint64, qint64) {
            QCoreApplication::processEvents();
        });
        ours = r.file;
        return r.ok ? QString() : r.error;
    };
    sides.base = [&]() -> QString { return state.range(0) == 0 ? rawVacuum(copy) : rawFileCopy(copy); };
    sides.beforeOurs = [&]() -> QString {
        if (!ours.isEmpty())
            QFile::remove(ours);
        return QString();
    };
    sides.beforeBase = [&]() -> QString {
        QFile::remove(copy);
        return QString();
    };
    Paired::run(state, sides, state.range(0) == 0 ? 1.2 : 0);
    QFile::remove(ours);
    QFile::remove(copy);
    state.counters["db_MB"] = double(QFileInfo(Database::path()).size()) / (1024.0 * 1024.0);
}

BENCHMARK(BM_Store50Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Store50LinesReturn)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Store50Lines_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PickerKeystroke_Window)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductSearch)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_HistoryOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_HistoryJump)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_HistoryScrollPeakRss)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Backup)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchData::Size size;
    size.notes = qEnvironmentVariableIntValue("KAIDAN_BENCH_NOTES");
    if (size.notes <= 0)
        size.notes = 1000000;
    if (!BenchData::openDataFolder(size))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Leave the shared data as it was generated.
    QSqlQuery(Database::connection()).exec(QStringLiteral("DELETE FROM tb_DeliveryDetail WHERE DeliveryNO IN (SELECT DeliveryNO FROM tb_DeliveryMain WHERE DeliveryDate = '2026-12-12 09:00:00')"));
    QSqlQuery(Database::connection()).exec(QStringLiteral("DELETE FROM tb_DeliveryMain WHERE DeliveryDate = '2026-12-12 09:00:00'"));
    Database::close();
    return 0;
}

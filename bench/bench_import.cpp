// Importing 10,000 products from an .xlsx through the import engine, against
// reading the same sheet XML alone plus raw prepared inserts in one
// transaction; and the memory and time a zip bomb (a small workbook whose
// shared strings inflate to hundreds of megabytes) costs before it is refused.
#include "BenchData.h"
#include "Database.h"
#include "ExcelHelper.h"
#include "ImportRun.h"
#include "PeakMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include "Paired.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <string>

namespace
{

constexpr int Rows = 10000;
QString g_workbook;
QString g_bomb;
// Indices 0 to BombStrings - 1 hold the "a" strings, so index BombStrings names the trailing "x"
// that addPart writes as the tail of the shared-strings part.
constexpr qint64 BombStrings = 25'000'000; // "<si><t>a</t></si>" each: 425 MB inflated

// Row 0 is the header and rows 1 to Rows are data, so the sheet holds Rows + 1 rows; the price is
// (r % 1000) / 4.0, so r = 1234 gives 58.5, and the remark is left empty unless r is a multiple of
// 3.
void writeWorkbook(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    const char *head[] = {"助记码", "产品名称", "单位", "单价", "备注"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), head[c], nullptr);
    for (int r = 1; r <= Rows; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0, QStringLiteral("P%1").arg(r).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, BenchData::productName(unsigned(r)).toUtf8().constData(),
                               nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, "个", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 3, (r % 1000) / 4.0, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 4, r % 3 ? "" : "常用", nullptr);
    }
    workbook_close(wb);
}

// Writes head, then repeat exactly times times, then tail into one deflated entry at level 9 with
// zip64 on; with times = 0 only head and tail are written.
bool addPart(zipFile zip, const char *name, const std::string &head, const std::string &repeat, qint64 times,
             const std::string &tail)
{
    zip_fileinfo info = {};
    if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1) != ZIP_OK)
        return false;
    std::string block;
    // Batching 4,096 copies per write keeps the call count low: for 25,000,000 repeats that is
    // 6,103 full blocks and one last block of 2,112 copies.
    for (int i = 0; i < 4096; ++i)
        block += repeat;
    bool ok = zipWriteInFileInZip(zip, head.data(), unsigned(head.size())) == ZIP_OK;
    for (qint64 done = 0; ok && done < times; done += 4096)
        ok = zipWriteInFileInZip(zip, block.data(),
                                 unsigned(repeat.size() * size_t(qMin<qint64>(4096, times - done)))) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, tail.data(), unsigned(tail.size())) == ZIP_OK;
    // The entry is closed even when a write failed, and the result is false if either the writes
    // or the close failed.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// A few rows whose name refers to the very last shared string, behind tens
// of millions of one-letter strings: the whole part would have to be
// inflated to reach it.
bool writeBomb(const QString &path)
{
    // An append flag of 0 creates a new archive at the path.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), 0);
    if (!zip)
        return false;
    const std::string ns = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    std::string rows;
    // Each of the ten rows has one shared-string cell in column B pointing at index BombStrings,
    // the very last string.
    for (int r = 1; r <= 10; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) + "\" t=\"s\"><v>" +
                std::to_string(BombStrings) + "</v></c></row>";
    const bool ok =
        addPart(zip, "xl/workbook.xml",
                "<workbook" + ns +
                    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                    "<sheet name=\"s\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
                "", 0, "") &&
        addPart(zip, "xl/_rels/workbook.xml.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>",
                "", 0, "") &&
        addPart(zip, "xl/worksheets/sheet1.xml", "<worksheet" + ns + "><sheetData>" + rows, "", 0,
                "</sheetData></worksheet>") &&
        addPart(zip, "xl/sharedStrings.xml", "<sst" + ns + ">", "<si><t>a</t></si>", BombStrings,
                "<si><t>x</t></si></sst>");
    // The archive is closed whether or not every part was written.
    zipClose(zip, nullptr);
    return ok;
}

// An empty string means success, as with the other step functions handed to Paired::run.
QString emptyProducts()
{
    QSqlQuery q(Database::connection());
    return q.exec(QStringLiteral("DELETE FROM tb_Product")) ? QString() : QStringLiteral("cannot empty tb_Product");
}

// Saved must equal Rows, not Rows + 1, because the header row is not a product.
QString importOurs()
{
    ExcelHelper::ReadOptions options;
    options.maxColumns = ImportRun::Columns;
    ImportRun run(ImportKind::Product, ExcelHelper::ReadFirstSheet(g_workbook, options).rows);
    while (!run.atEnd())
        run.step();
    return run.saved() == Rows ? QString() : QStringLiteral("not every row was saved");
}

// Returns an empty array when the entry is absent or cannot be opened; reading stops at the first
// call that returns zero or less.
QByteArray part(unzFile zip, const char *name)
{
    QByteArray out;
    if (unzLocateFile(zip, name, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return out;
    char buf[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
        out.append(buf, n);
    unzCloseCurrentFile(zip);
    return out;
}

// The least an import can do: inflate the sheet and its strings, walk the
// cells, insert every row with one prepared statement.
QString importRaw()
{
    {
        unzFile zip = unzOpen64(QFile::encodeName(g_workbook).constData());
        const QByteArray sheet = part(zip, "xl/worksheets/sheet1.xml");
        const QByteArray sst = part(zip, "xl/sharedStrings.xml");
        unzClose(zip);
        QStringList strings;
        // Every t element is collected in document order, so a shared-string index is a position
        // in this list.
        for (QXmlStreamReader x(sst); !x.atEnd();)
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
                strings << x.readElementText();
        QSqlDatabase db = Database::connection();
        db.transaction();
        QSqlQuery insert(db);
        // The column order matches the workbook's five header columns.
        insert.prepare(QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, Remark) VALUES(?, ?, ?, ?, ?)"));
        QStringList row;
        bool shared = false;
        int rowNo = 0;
        for (QXmlStreamReader x(sheet); !x.atEnd();) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
                // A cell with t="s" holds an index into strings rather than its text.
                shared = x.attributes().value(QLatin1String("t")) == QLatin1String("s");
            } else if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                // QStringList::value returns an empty string for an index outside the list.
                row << (shared ? strings.value(v.toInt()) : v);
            } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("row")) {
                // The post-increment skips only the first row, the header.
                if (rowNo++ > 0) {
                    // Padding to five gives each of the five placeholders a bind value.
                    while (row.size() < 5)
                        row << QString();
                    for (const QString &f : row)
                        insert.addBindValue(f);
                    insert.exec();
                }
                row.clear();
            }
        }
        // All rows go in under this one commit, the floor the import's batches of 500 are measured
        // against.
        db.commit();
    }
    // The raw side always reports success.
    return QString();
}

// Our import (read the first sheet, check every row, insert in batches of
// 500, one transaction each) against the raw floor, in alternation, each on
// an empty product table.
void BM_ImportProducts(benchmark::State &state)
{
    Paired::run(state, {importOurs, importRaw, emptyProducts, emptyProducts}, 3.0);
}

// Reading the bomb as the import window does, until it is refused; the peak
// is what the read added to the resident memory it started from.
void BM_ZipBomb_Refused(benchmark::State &state)
{
    double peak = 0;
    for (auto _ : state) {
        const double idle = PeakMemory::start();
        ExcelHelper::ReadOptions options;
        options.maxColumns = ImportRun::Columns;
        qint64 calls = 0;
        // The callback counts its calls and always returns true, so it never cancels the read; any
        // refusal comes from the reader itself.
        options.progress = [&calls](qint64, qint64) { return ++calls > 0; };
        const ExcelHelper::Sheet s = ExcelHelper::ReadFirstSheet(g_bomb, options);
        // A successful read of the bomb marks the benchmark as errored rather than just slow.
        if (s.ok)
            state.SkipWithError("the bomb was not refused");
        // VmHWM is the process's peak resident size, and taking the maximum keeps the worst
        // iteration.
        peak = qMax(peak, PeakMemory::statusMb("VmHWM:") - idle);
        state.counters["progress_calls"] = double(calls);
    }
    state.counters["peak_MB_above_idle"] = peak;
    // The file size sits beside the peak so the two can be compared.
    state.counters["file_KB"] = double(QFileInfo(g_bomb).size()) / 1024.0;
}

// The same figure for the 10,000 products, read and imported.
void BM_ImportProducts_Peak(benchmark::State &state)
{
    double peak = 0;
    for (auto _ : state) {
        // Emptying the table is left out of the timing so only reading and importing are measured.
        state.PauseTiming();
        emptyProducts();
        state.ResumeTiming();
        const double idle = PeakMemory::start();
        ExcelHelper::ReadOptions options;
        options.maxColumns = ImportRun::Columns;
        ImportRun run(ImportKind::Product, ExcelHelper::ReadFirstSheet(g_workbook, options).rows);
        while (!run.atEnd())
            run.step();
        peak = qMax(peak, PeakMemory::statusMb("VmHWM:") - idle);
    }
    state.counters["peak_MB_above_idle"] = peak;
}

BENCHMARK(BM_ImportProducts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ImportProducts_Peak)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZipBomb_Refused)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // A core application is enough here because this file shows no window.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The data folder lives in the temporary directory, which is removed when dir is destroyed.
    if (!BenchData::openDataFolderAt(dir.path()))
        return 1;
    g_workbook = dir.filePath(QStringLiteral("products.xlsx"));
    writeWorkbook(g_workbook);
    g_bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    if (!writeBomb(g_bomb))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The database is closed before dir goes out of scope and deletes its files.
    Database::close();
    return 0;
}

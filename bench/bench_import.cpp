// Importing 10,000 products from an .xlsx through the import engine, against
// reading the same sheet XML alone plus raw prepared inserts in one
// transaction.
#include "AppPaths.h"
#include "BenchData.h"
#include "Database.h"
#include "ExcelHelper.h"
#include "ImportRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <xlsxwriter.h>

namespace
{

constexpr int Rows = 10000;
QString g_workbook;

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

void emptyProducts(benchmark::State &state)
{
    state.PauseTiming();
    QSqlQuery(Database::connection()).exec(QStringLiteral("DELETE FROM tb_Product"));
    state.ResumeTiming();
}

void BM_ImportProducts_Ours(benchmark::State &state)
{
    for (auto _ : state) {
        emptyProducts(state);
        ExcelHelper::ReadOptions options;
        options.maxColumns = ImportRun::Columns;
        ImportRun run(ImportKind::Product, ExcelHelper::ReadFirstSheet(g_workbook, options).rows);
        while (!run.atEnd())
            run.step();
        if (run.saved() != Rows)
            state.SkipWithError("not every row was saved");
    }
}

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
void BM_ImportProducts_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        emptyProducts(state);
        unzFile zip = unzOpen64(QFile::encodeName(g_workbook).constData());
        const QByteArray sheet = part(zip, "xl/worksheets/sheet1.xml");
        const QByteArray sst = part(zip, "xl/sharedStrings.xml");
        unzClose(zip);
        QStringList strings;
        for (QXmlStreamReader x(sst); !x.atEnd();)
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
                strings << x.readElementText();
        QSqlDatabase db = Database::connection();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, Remark) VALUES(?, ?, ?, ?, ?)"));
        QStringList row;
        bool shared = false;
        int rowNo = 0;
        for (QXmlStreamReader x(sheet); !x.atEnd();) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
                shared = x.attributes().value(QLatin1String("t")) == QLatin1String("s");
            } else if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                row << (shared ? strings.value(v.toInt()) : v);
            } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("row")) {
                if (rowNo++ > 0) {
                    while (row.size() < 5)
                        row << QString();
                    for (const QString &f : row)
                        insert.addBindValue(f);
                    insert.exec();
                }
                row.clear();
            }
        }
        db.commit();
    }
}

BENCHMARK(BM_ImportProducts_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportProducts_Raw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    AppPaths::setDataDir(dir.path());
    if (!AppPaths::seedDataDir().ok || !Database::open(AppPaths::databaseFile()).ok)
        return 1;
    g_workbook = dir.filePath(QStringLiteral("products.xlsx"));
    writeWorkbook(g_workbook);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Database::close();
    return 0;
}

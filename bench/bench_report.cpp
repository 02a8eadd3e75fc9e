// Printing a long note: a 50-line note in three labelled copies, laid out
// from a shipped template and written to PDF, the way "导出PDF" and the
// print path do it. Run with --benchmark_min_time to steady the figures.
#include "ADOHelper.h"
#include "BenchData.h"
#include "Database.h"
#include "IniHelper.h"
#include "MessageSink.h"
#include "PrintService.h"
#include "report/ReportRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "Paired.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

class PrintingSink : public MessageSink::Sink
{
public:
    bool show(MessageSink::Kind, const QString &caption, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return false;
    }
};

const QString NoteNO = QStringLiteral("BENCH0001");
const QString Template = QStringLiteral("A4纸张（固定行数）");

bool setUp(QTemporaryDir &dir)
{
    static PrintingSink sink;
    MessageSink::setSink(&sink);
    if (!BenchData::openDataFolderAt(dir.filePath(QStringLiteral("Data"))))
        return false;
    for (const char *key : {"isLian2", "isLian3"})
        IniHelper::WriteIniString(QStringLiteral("Main"), QLatin1String(key), QStringLiteral("1"));
    Transaction t;
    ADOHelper::InsertData(
        QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, "
                       "CustomerRealName, CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, "
                       "Remark, CreateRealName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {NoteNO, QStringLiteral("2026-03-31 09:15:00"), QStringLiteral("华丰建材商行"), QStringLiteral("王建国"),
         QStringLiteral("13800138000"), QStringLiteral("苏州市吴中区东山镇太湖路88号"), 15937.5,
         QStringLiteral("壹万伍仟玖佰叁拾柒元伍角"), QStringLiteral("货到请验收"), QStringLiteral("李会计")});
    for (int i = 1; i <= 50; ++i)
        ADOHelper::InsertData(
            QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, ProUnit, Price, "
                           "Num, SubTotal, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {i, NoteNO, QStringLiteral("不锈钢六角螺栓 M%1×40 国标304").arg(i), QStringLiteral("盒"), 12.5, i, 12.5 * i,
             i % 3 ? QStringLiteral("") : QStringLiteral("加急")});
    return t.commit();
}

void BM_PrepareNote(benchmark::State &state)
{
    for (auto _ : state) {
        auto doc = PrintService::prepare(NoteNO, Template);
        benchmark::DoNotOptimize(doc);
    }
}

void BM_RenderPdf(benchmark::State &state)
{
    const auto doc = PrintService::prepare(NoteNO, Template);
    QTemporaryDir out;
    for (auto _ : state)
        Report::Renderer::writePdf(*doc, out.filePath(QStringLiteral("note.pdf")), nullptr);
    state.counters["pages"] = double(doc->pages.size());
}

void BM_PrepareAndPdf(benchmark::State &state)
{
    QTemporaryDir out;
    for (auto _ : state)
        PrintService::exportPdf(NoteNO, Template, out.filePath(QStringLiteral("note.pdf")));
}

const QString LongNO = QStringLiteral("BENCHLONG"), ShortNO = QStringLiteral("BENCHSHORT");

// Two 12-line notes alike but for their texts: in one every text the note
// prints (customer, contact, address, remark, names, units) is 20,000
// characters long, in the other they are as shops type them.
bool addNotes()
{
    const QString big = QString(20000, QChar(0x94A2)); // 钢
    Transaction t;
    for (const QString &no : {LongNO, ShortNO}) {
        const bool longOne = no == LongNO;
        auto text = [&](const QString &plain) { return longOne ? big : plain; };
        ADOHelper::InsertData(
            QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, "
                           "CustomerRealName, CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, "
                           "Remark, CreateRealName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {no, QStringLiteral("2026-03-31 09:15:00"), text(QStringLiteral("华丰建材商行")), text(QStringLiteral("王建国")),
             text(QStringLiteral("13800138000")), text(QStringLiteral("苏州市吴中区东山镇太湖路88号")), 975.0,
             text(QStringLiteral("玖佰柒拾伍元整")), text(QStringLiteral("货到请验收")), text(QStringLiteral("李会计"))});
        for (int i = 1; i <= 12; ++i)
            ADOHelper::InsertData(
                QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, ProUnit, Price, "
                               "Num, SubTotal, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {i, no, text(QStringLiteral("不锈钢六角螺栓 M%1×40").arg(i)), text(QStringLiteral("盒")), 12.5, i,
                 12.5 * i, text(QString())});
    }
    return t.commit();
}

// What opening the preview costs: the note laid out and every page of it
// painted at screen resolution.
double previewSeconds(const QString &no)
{
    QElapsedTimer clock;
    clock.start();
    const auto doc = PrintService::prepare(no, Template);
    for (const Report::PreparedPage &page : doc->pages)
        benchmark::DoNotOptimize(Report::Renderer::renderImage(page, 96));
    return clock.nsecsElapsed() / 1e9;
}

// The long note against the short one, interleaved in the same run; the
// counters give the long preview's median time and the median and range of
// the ratio. Target: under one second.
void BM_PreviewLongTexts(benchmark::State &state)
{
    std::vector<double> longNs, shortNs;
    for (auto _ : state) {
        shortNs.push_back(previewSeconds(ShortNO) * 1e9);
        longNs.push_back(previewSeconds(LongNO) * 1e9);
    }
    // The target is absolute (ours_ms under 1,000); the ratio is for reading.
    Paired::report(state, longNs, shortNs, 0);
}

} // namespace

BENCHMARK(BM_PreviewLongTexts)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_PrepareNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareAndPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));
    QTemporaryDir dir;
    if (!setUp(dir) || !addNotes()) {
        std::fprintf(stderr, "could not set up the data folder\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::close();
    return 0;
}

// Pasting many objects into the report designer: the designer shown on a
// shipped template, a clipboard of N text objects pasted through its own
// paste command until the scene, the object list and the fit check show
// them. The yardstick, in the same run and interleaved, is the least the
// same paste needs: the clipboard read and its objects added to the band
// of a bare template tree. Targets: 500 objects under 1 s, 2,000 under 5 s.
#include "AppPaths.h"
#include "BenchData.h"
#include "Database.h"
#include "MessageSink.h"
#include "designer/DesignerDocument.h"
#include "designer/DesignerEdits.h"
#include "designer/DesignerScene.h"
#include "designer/ufrmDesigner.h"
#include "report/Fr3Io.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFont>
#include <QMimeData>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "Paired.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace
{

const QString Template = QStringLiteral("A4纸张（自适应行数）");

QString templatePath()
{
    return AppPaths::templateDir() + QLatin1Char('/') + Template + QStringLiteral(".fr3");
}

// A clipboard of n text objects in a grid, as the designer's copy writes it.
QByteArray clipboardOf(int n)
{
    auto doc = Report::Fr3::loadFile(templatePath());
    Designer::DesignerDocument scratch(std::move(doc.document), QString());
    const QString band = QStringLiteral("Footer1");
    QStringList names;
    scratch.beginMacro(QStringLiteral("fill"));
    for (int i = 0; i < n; ++i) {
        auto memo = std::make_unique<Report::MemoView>();
        memo->geometry = QRectF((i % 20) * 34, (i / 20) % 4 * 20, 32, 18);
        memo->text = QStringLiteral("文字%1").arg(i);
        names << scratch.addObject(band, std::move(memo));
    }
    scratch.endMacro();
    return Designer::Edits::copyObjects(scratch, names);
}

double designerPaste(const QByteArray &clip)
{
    auto loaded = Report::Fr3::loadFile(templatePath());
    TfrmDesigner w(std::move(loaded.document), templatePath());
    w.show();
    QApplication::processEvents();
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/x-kaidan-report-objects"), clip);
    QApplication::clipboard()->setMimeData(data);
    w.scene()->setCurrentBand(QStringLiteral("Footer1"));
    QElapsedTimer t;
    t.start();
    const QStringList names = w.paste();
    QApplication::processEvents();
    const double s = t.nsecsElapsed() / 1e9;
    if (names.isEmpty())
        std::fprintf(stderr, "nothing pasted\n");
    return s;
}

double barePaste(const QByteArray &clip)
{
    auto loaded = Report::Fr3::loadFile(templatePath());
    QElapsedTimer t;
    t.start();
    std::unique_ptr<Report::Node> nodes = Report::Fr3::readNode(clip);
    Report::Band *band = loaded.document->pages().first()->bandByName(QStringLiteral("Footer1"));
    int i = 0;
    for (auto &c : nodes->children) {
        c->name = QStringLiteral("Pasted%1").arg(++i);
        band->children.push_back(std::move(c));
    }
    return t.nsecsElapsed() / 1e9;
}

void BM_PasteObjects(benchmark::State &state)
{
    const QByteArray clip = clipboardOf(int(state.range(0)));
    std::vector<double> ours, bare;
    for (auto _ : state) {
        bare.push_back(barePaste(clip) * 1e9);
        ours.push_back(designerPaste(clip) * 1e9);
    }
    // The targets are absolute (500 objects under 1 s, 2,000 under 5 s); the
    // ratio to the bare tree insert is for reading.
    Paired::report(state, ours, bare, 0);
}

// Resident memory after pasting up to the per-template cap.
long residentKb()
{
    std::ifstream f("/proc/self/status");
    std::string key;
    long kb = 0;
    while (f >> key)
        if (key == "VmRSS:") {
            f >> kb;
            break;
        }
    return kb;
}

void BM_PasteToCap(benchmark::State &state)
{
    const QByteArray clip = clipboardOf(Designer::DesignerDocument::MaxObjects - 200);
    for (auto _ : state)
        state.counters["paste_s"] = designerPaste(clip);
    state.counters["rss_mb"] = residentKb() / 1024.0;
}

} // namespace

BENCHMARK(BM_PasteObjects)->Arg(500)->Arg(2000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteToCap)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));
    QTemporaryDir dir;
    if (!BenchData::openDataFolderAt(dir.filePath(QStringLiteral("Data")))) {
        std::fprintf(stderr, "could not set up the data folder\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::close();
    return 0;
}

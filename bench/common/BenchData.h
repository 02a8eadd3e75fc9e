#pragma once
#include <QString>

// Realistic shop data for benchmarks: customers, products and delivery notes
// of 1–50 lines with Chinese names, written straight into a data folder.
namespace BenchData {

struct Size {
    int customers = 2000;
    int products = 100000;
    int notes = 10000;
    unsigned seed = 20261212;
};

// A data folder under $KAIDAN_BENCH_DIR (default /tmp/kaidan-bench) holding
// the given size, generated on first use and reused by later runs. Returns
// the folder, or an empty string after printing the reason.
QString dataFolder(const Size &size);

// The data folder of that size, made the program's own and opened, with an
// administrator logged in; false after printing the reason.
bool openDataFolder(const Size &size);

// The folder at dir made the program's data folder, given what a new one
// holds where it is missing, and its database opened; false when any fails.
bool openDataFolderAt(const QString &dir);

// Fills the database that is open now; tables are expected empty.
bool fill(const Size &size, QString *error);

// The raw work of one keystroke in the product cell: the products matching
// "螺母" (or every product when all), newest first, at most limit of them
// (0: all), read with a plain query; returns the characters read.
int readProductsRaw(bool all, int limit = 0);

// Helpers for benchmarks that build their own rows.
QString productName(unsigned n);
QString customerName(unsigned n);

} // namespace BenchData

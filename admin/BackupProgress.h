#pragma once
#include "BackupStore.h"

class QWidget;

// A backup with a small "正在备份数据…" box over parent while it runs: the box
// shows how far the copy is and windows keep painting. The box appears only
// when the copy takes longer than a moment.
namespace BackupProgress
{

BackupStore::BackupResult backup(const QString &folder, QWidget *parent);

// A restore with the same kind of box, saying "正在恢复数据…".
BackupStore::RestoreResult restore(const QString &source, const QString &folder, QWidget *parent);

// How long before the box shows; tests shorten it.
void setDelayMs(int ms);

} // namespace BackupProgress

#pragma once

#include "forms/FrmBaseD.h"

#include <functional>

class QPushButton;

// Offered when the program ends and the set asks for a backup on exit. 备份退出 accepts once
// the backup was made or tried, 直接退出 ends with Leave; Esc or closing the box (rejected) means
// the user stays.
class TFrmBackupExit : public TFrmBaseD {
    Q_OBJECT
public:
    static constexpr int Leave = 2;
    explicit TFrmBackupExit(QWidget* parent = nullptr);
    QPushButton* BtBackup;
    QPushButton* BtExit;

    void backupAndLeave();
};

// Is the backup offered when the program ends? Only when the set asks for it (IfBackup) and the
// user may back up (数据备份).
bool BackupOfferedAtExit();

// The menu commands: each closes the business connection, works on the file and reopens it.
void BackupData();
// closeWindows closes the open windows before the set is replaced (a bill being entered asks
// first); false keeps the set as it is.
void RestoreData(const std::function<bool()>& closeWindows = {});
void CompactData();

class QProgressBar;
// A change of the whole business database (clearing, upgrade): first the copy
// Backup/BckBefore<what><yyyyMMddHHmmss>.QMB, then the change with the wait cursor and the
// progress bar shown. A failed copy or change is shown and leaves the database as it was.
// True when done; keptCopy receives the copy's path.
bool ChangeWithBackup(const QString& what, QProgressBar* progress,
                      const std::function<void()>& change, QString* keptCopy = nullptr);

#pragma once

#include "forms/FrmBaseD.h"

class QPushButton;

// Offered when the program ends and the set asks for a backup on exit.
class TFrmBackupExit : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmBackupExit(QWidget* parent = nullptr);
    QPushButton* BtBackup;
    QPushButton* BtExit;

    void backupAndLeave();
};

// The menu commands: each closes the business connection, works on the file and reopens it.
void BackupData();
void RestoreData();
void CompactData();

// The copy made before a change of the whole database (clearing, upgrade): Backup/BckBefore<what>
// <yyyyMMddHHmmss>.QMB. False, with the message shown, when it could not be made.
bool BackupBeforeChange(const QString& what, QString* keptCopy = nullptr);

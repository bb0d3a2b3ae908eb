/*
 * Lets the user pick an older database file and copies its tables into the open set's database,
 * with a progress bar. ChoosePath fills EdtPath from the file chooser, either by the button or by
 * F5 or + in the field. BitBtn1Click asks for confirmation, checks the source through
 * upgrade::OpenSource, then runs upgrade::Upgrade inside ChangeWithBackup. The dialog accepts only
 * after a successful run.
 */
#include "shell/windows/FrmUpData.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "shell/BackupRestore.h"
#include "shell/UpgradeData.h"
#include "shell/windows/FrmBackup.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFrmUpData::TFrmUpData(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmUpData"));
    setWindowTitle(QStringLiteral("升级数据"));
    SetBackground(this, colors::cream());
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("请输入要升级的原数据库路径:"), this));
    auto* row = new QHBoxLayout;
    EdtPath = new QLineEdit(this);
    EdtPath->setObjectName(QStringLiteral("EdtPath"));
    EdtPath->setMinimumWidth(360);
    BtPath = new QToolButton(this);
    BtPath->setObjectName(QStringLiteral("BtPath"));
    BtPath->setText(QStringLiteral("..."));
    BtPath->setToolTip(QStringLiteral("点击按钮或按+/F5键选择设定数据"));
    row->addWidget(EdtPath);
    row->addWidget(BtPath);
    root->addLayout(row);
    auto* note = new QLabel(QStringLiteral("  注意:请先选择要升级的旧备份数据或旧数据库文件"
                                           "GoodsManage.mdb,然后点击数据升级!"),
                            this);
    note->setWordWrap(true);
    root->addWidget(note);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    root->addWidget(ProgressBar1);
    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("数据升级"), this);
    BitBtn2 = MakeButton(QStringLiteral("BitBtn2"), QStringLiteral("退出"), this);
    AddButtonRow(root, {BitBtn1, BitBtn2});
    connect(BtPath, &QToolButton::clicked, this, [this] { ChoosePath(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    SetImeNames(this);
}

void TFrmUpData::keyPressEvent(QKeyEvent* e) {
    // F5 and + open the chooser only while the path field has focus; every other key goes to the
    // base handler.
    if (EdtPath->hasFocus() && (e->key() == Qt::Key_F5 || e->key() == Qt::Key_Plus)) {
        ChoosePath();
        return;
    }
    TFrmBaseD::keyPressEvent(e);
}

void TFrmUpData::ChoosePath() {
    // The chooser starts in the backup folder derived from the program directory.
    const QString file = ui::DialogRunner::instance().openFileName(
        this, QStringLiteral("选择原数据库"), backup::BackupFolder(Login().ExeDir),
        QStringLiteral("数据库 (*.mdb *.QMB);;所有文件 (*)"));
    if (!file.isEmpty())
        EdtPath->setText(QDir::toNativeSeparators(file));
}

void TFrmUpData::BitBtn1Click() {
    if (!ui::askOkCancel(QStringLiteral("询问"), QStringLiteral("是否要升级。"), false))
        return;
    // An empty or whitespace-only path is rejected only after the confirmation question.
    const QString file = QDir::fromNativeSeparators(EdtPath->text().trimmed());
    if (file.isEmpty()) {
        ui::information(QString(), QStringLiteral("请设置右边的原账套数据库"));
        return;
    }
    const QString current = QDir(Login().DataPath).filePath(QStringLiteral("GoodsManage.mdb"));
    QString error;
    // OpenSource is also given the current database's path. An empty result stops the upgrade and
    // shows the error text it filled in.
    const auto source = upgrade::OpenSource(file, current, &error);
    if (!source) {
        ui::information(QString(), error);
        return;
    }
    // ChangeWithBackup runs the copy under the label Upgrade with this progress bar. When it
    // returns false the dialog stays open and the bar is left as it is.
    const bool done = ChangeWithBackup(QStringLiteral("Upgrade"), ProgressBar1, [&] {
        upgrade::Upgrade(*source, DMData().Conn(), [this](int index, int count) {
            // max(1, count) keeps the maximum positive, because a count of 0 would give
            // QProgressBar a 0..0 range, which it shows as busy.
            ProgressBar1->setMaximum(std::max(1, count));
            ProgressBar1->setValue(index);
        });
    });
    if (!done)
        return;
    ProgressBar1->hide();
    ui::information(QString(), QStringLiteral("升级成功!"));
    accept();
}

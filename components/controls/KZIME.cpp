/*
 * Builds the look-up dialog and runs it. ShowIME checks the key, creates the window, sets its key
 * and starting text, and runs it modally. Each text change re-runs ImeLookup::Find into QryIME,
 * which the grid shows. Enter or a double click stores the current row's first value in a
 * file-level string and accepts the dialog. That string is cleared before each run and read after
 * it, since the window may be gone by then.
 */
#include "components/controls/KZIME.h"

#include "components/controls/KZImeLookup.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/KZDBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/text/KZUtils.h"
#include "platform/windows/DialogRunner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// All windows share this string, and only ShowIME clears it.
QString g_chosen;
}  // namespace

TFrmIME::TFrmIME(QWidget* parent) : TFrmDlgBase(parent) {
    setObjectName(QStringLiteral("FrmIME"));
    setWindowTitle(QStringLiteral("拼音五笔输入"));
    resize(344, 349);
    PnlTop->setFixedHeight(25);
    BtnClose->hide();

    auto* topLayout = new QHBoxLayout(Pnlcenter);
    topLayout->setContentsMargins(0, 0, 0, 0);
    EdtIME = new TKZEdit(Pnlcenter);
    EdtIME->setObjectName(QStringLiteral("EdtIME"));
    EdtIME->setDataType(edtText);
    EdtIME->ImePadVisible = false;
    EdtIME->setBorderStyle(TBorderStyle::bsNone);
    EdtIME->setFrameStyle(fsTop | fsBottom | fsLeft | fsRight);
    EdtIME->setLineColor(Qt::black);
    EdtIME->Button().setVisible(false);
    topLayout->addWidget(EdtIME);

    auto* layout = new QVBoxLayout(Body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QryIME = new data::DataSet(this);
    dbgrid = new TKZDBGrid(Body);
    dbgrid->setObjectName(QStringLiteral("dbgrid"));
    dbgrid->setOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                       dgRowSelect | dgConfirmDelete | dgCancelOnExit);
    dbgrid->setReadOnly(true);
    dbgrid->setFrameShape(QFrame::NoFrame);
    dbgrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dbgrid->setDefaultRowHeight(20);
    QFont titleFont(QStringLiteral("WenQuanYi Micro Hei"));
    titleFont.setPixelSize(12);
    dbgrid->setTitleFont(titleFont);
    dbgrid->setDataSource(QryIME);
    layout->addWidget(dbgrid, 1);

    KZPanel1 = new TKZPanel(Body);
    KZPanel1->setObjectName(QStringLiteral("KZPanel1"));
    KZPanel1->setCaption(QStringLiteral("[F10]输入[F6]切换拼音五笔[ENTER]确定[ESC]取消"));
    KZPanel1->setFixedHeight(41);
    layout->addWidget(KZPanel1);

    // Every keystroke re-queries and replaces the grid's rows.
    connect(EdtIME, &QLineEdit::textChanged, this, [this] { EdtIMEChange(); });
    connect(dbgrid, &TKZCustomDBGrid::dblClick, this, [this] { dbgridDblClick(); });
    // Both controls are filtered, so Enter, F6 and F10 reach handleKey before the edit or the grid
    // can act on them.
    EdtIME->installEventFilter(this);
    dbgrid->installEventFilter(this);
    setFocusProxy(EdtIME);
    EdtIME->setFocus();
}

TFrmIME::~TFrmIME() = default;

void TFrmIME::EdtIMEChange() {
    ImeLookup::Find(*QryIME, Key, InputMode(), EdtIME->text());
}

QString TFrmIME::Chosen() {
    return g_chosen;
}

void TFrmIME::clearChosen() {
    g_chosen.clear();
}

void TFrmIME::dbgridDblClick() {
    // An inactive query leaves the value as it was, which is empty after ShowIME's clear. For the
    // code kinds the first value is the code, not the name.
    if (QryIME->isActive())
        g_chosen = QryIME->isEmpty() ? QString() : QryIME->value(0).toString();
    accept();
}

void TFrmIME::showEvent(QShowEvent* e) {
    TFrmDlgBase::showEvent(e);
    // Fills the grid when the window shows, whatever text was set before.
    EdtIMEChange();
}

bool TFrmIME::eventFilter(QObject* watched, QEvent* e) {
    // The window sees its keys before its controls do.
    if (e->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(e)))
        return true;
    // Keys that handleKey took have already returned true and never reach the watched control;
    // everything else goes the base class's way.
    return TFrmDlgBase::eventFilter(watched, e);
}

void TFrmIME::keyPressEvent(QKeyEvent* e) {
    if (!handleKey(e))
        TFrmDlgBase::keyPressEvent(e);
}

bool TFrmIME::handleKey(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            dbgridDblClick();
            return true;
        case Qt::Key_F6:
            CycleInputMode();
            return true;
        case Qt::Key_F10:
            EdtIME->setFocus(Qt::ShortcutFocusReason);
            return true;
        default:
            return false;
    }
}

QString ShowIME(const QString& key, const QString& field, const QString& text) {
    // An unknown key returns empty without creating a window.
    if (!ImeLookup::IsLookupKey(key))
        return {};
    // The window frees itself when it closes.
    auto* frm = new TFrmIME;
    // Key is set before the text, so the look-up triggered by textChanged already uses it.
    frm->Key = key;
    frm->Field = field;
    frm->EdtIME->setText(text);
    TFrmIME::clearChosen();
    // The guard turns null if the window is deleted during exec, so close runs only on a live
    // window.
    QPointer<TFrmIME> guard(frm);
    ui::DialogRunner::instance().exec(frm);
    if (guard)
        guard->close();
    return TFrmIME::Chosen();
}

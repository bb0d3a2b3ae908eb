#include "components/controls/KZIME.h"

#include "components/controls/KZImeLookup.h"
#include "components/controls/KZUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/ui/DialogRunner.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

TFrmIME::TFrmIME(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmIME"));
    setWindowTitle(QStringLiteral("拼音五笔输入"));
    resize(344, 349);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PnlTop"));
    top->setFixedHeight(25);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    EdtIME = new TKZEdit(top);
    EdtIME->setObjectName(QStringLiteral("EdtIME"));
    EdtIME->setDataType(edtText);
    EdtIME->ImePadVisible = false;
    EdtIME->setBorderStyle(TBorderStyle::bsNone);
    EdtIME->setFrameStyle(fsTop | fsBottom | fsLeft | fsRight);
    EdtIME->setLineColor(Qt::black);
    topLayout->addWidget(EdtIME);
    layout->addWidget(top);

    QryIME = new data::DataSet(this);
    m_model = new data::DataSetModel(QryIME, this);
    dbgrid = new QTableView(this);
    dbgrid->setObjectName(QStringLiteral("dbgrid"));
    dbgrid->setModel(m_model);
    dbgrid->setFrameShape(QFrame::NoFrame);
    dbgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrid->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dbgrid->verticalHeader()->setDefaultSectionSize(20);
    dbgrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QFont titleFont(QStringLiteral("WenQuanYi Micro Hei"));
    titleFont.setPixelSize(12);
    dbgrid->horizontalHeader()->setFont(titleFont);
    layout->addWidget(dbgrid, 1);

    KZPanel1 = new QLabel(QStringLiteral("[F10]输入[F6]切换拼音五笔[ENTER]确定[ESC]取消"), this);
    KZPanel1->setObjectName(QStringLiteral("KZPanel1"));
    KZPanel1->setFixedHeight(41);
    KZPanel1->setAlignment(Qt::AlignCenter);
    KZPanel1->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(KZPanel1);

    connect(EdtIME, &QLineEdit::textChanged, this, [this] { EdtIMEChange(); });
    connect(dbgrid, &QAbstractItemView::doubleClicked, this, [this] { dbgridDblClick(); });
    connect(QryIME, &data::DataSet::currentChanged, this, [this](int row) {
        if (row >= 0)
            dbgrid->selectRow(row);
    });
    connect(dbgrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid())
                    QryIME->moveTo(i.row());
            });
    EdtIME->installEventFilter(this);
    dbgrid->installEventFilter(this);
    EdtIME->setFocus();
}

TFrmIME::~TFrmIME() = default;

void TFrmIME::EdtIMEChange() {
    ImeLookup::Find(*QryIME, Key, InputMode(), EdtIME->text());
    if (!QryIME->isEmpty())
        dbgrid->selectRow(QryIME->currentRow());
}

void TFrmIME::dbgridDblClick() {
    if (QryIME->isActive())
        m_chosen = QryIME->isEmpty() ? QString() : QryIME->value(0).toString();
    accept();
}

void TFrmIME::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    EdtIMEChange();
}

bool TFrmIME::eventFilter(QObject* watched, QEvent* e) {
    // The window sees its keys before its controls do.
    if (e->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(e)))
        return true;
    return QDialog::eventFilter(watched, e);
}

void TFrmIME::keyPressEvent(QKeyEvent* e) {
    if (!handleKey(e))
        QDialog::keyPressEvent(e);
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
    if (!ImeLookup::IsLookupKey(key))
        return {};
    TFrmIME frm;
    frm.Key = key;
    frm.Field = field;
    frm.EdtIME->setText(text);
    frm.clearChosen();
    ui::DialogRunner::instance().exec(&frm);
    return frm.Chosen();
}

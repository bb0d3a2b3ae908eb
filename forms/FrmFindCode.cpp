/*
 * Builds the shared layout of the code pickers: a search-mode button with its menu and a search
 * box on top, a read-only grid bound to ADOQuery1, and a button row below. Every way of choosing
 * (double click, 确定, Enter in the box or grid, Esc) goes through takeRow, which copies the current
 * row only when ADOQuery1 is open and has rows. A double click or Enter closes the dialog only
 * when a row was taken, while 确定 and Esc close it in any case. Cancelling clears both results and
 * closes the query.
 */
#include "forms/FrmFindCode.h"

#include "components/data/KZDBGrid.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

TFrmFindCode::TFrmFindCode(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmFindCode"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(480, 360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* top = new QHBoxLayout(ToolBar1);
    top->setContentsMargins(4, 4, 4, 4);
    TbCaption = new QToolButton(ToolBar1);
    TbCaption->setObjectName(QStringLiteral("TbCaption"));
    TbCaption->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TbCaption->setFocusPolicy(Qt::NoFocus);
    PopupMenu1 = new QMenu(TbCaption);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    TbCaption->setMenu(PopupMenu1);
    TbCaption->setPopupMode(QToolButton::InstantPopup);
    Edit1 = new QLineEdit(ToolBar1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    top->addWidget(TbCaption);
    top->addWidget(Edit1, 1);
    layout->addWidget(ToolBar1);

    DBGrid1 = new TKZDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // Row selection is added to the grid's existing options and in-cell editing is removed, so a
    // click highlights a whole row that can be taken but not changed.
    DBGrid1->setOptions((DBGrid1->options() | dgRowSelect) & ~TKZDBGridOptions(dgEditing));
    DBGrid1->setDataSource(&ADOQuery1);
    layout->addWidget(DBGrid1, 1);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* bottom = new QVBoxLayout(Panel2);
    BtAdd = MakeButton(QStringLiteral("BtAdd"), QStringLiteral("增加(&A)"), Panel2);
    BtConfirm = MakeButton(QStringLiteral("BtConfirm"), QStringLiteral("确定(&C)"), Panel2);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消(&E)"), Panel2);
    AddButtonRow(bottom, {BtAdd, BtConfirm, BtCancel});
    layout->addWidget(Panel2);

    connect(BtConfirm, &QPushButton::clicked, this, &TFrmFindCode::confirm);
    connect(BtCancel, &QPushButton::clicked, this, &TFrmFindCode::reject);
    // The dialog is accepted only when takeRow found a row; on an empty or closed query it stays
    // open.
    connect(DBGrid1, &TKZCustomDBGrid::dblClick, this, [this] {
        if (takeRow())
            accept();
    });
    connect(DBGrid1, &TKZCustomDBGrid::titleClick, this,
            [this](TKZColumn* c) { ADOQuery1.sort(c->fieldName()); });
    // The filter on both the search box and the grid lets Enter, Esc and Down be handled before
    // the widgets' own key handling.
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

void TFrmFindCode::InitForm() {
    TFrmBaseD::InitForm();
    // The dialog, the button panel and the toolbar get the same background. SearchMode is reset to
    // 0 each time InitForm runs, and focus starts in the search box.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(Panel2),
                       static_cast<QWidget*>(ToolBar1)})
        SetBackground(w, colors::cream());
    DBGrid1->setFixedColor(colors::paleBlue());
    SearchMode = 0;
    Edit1->setFocus();
}

// Counts the grid's visible columns; takeRow uses the count to decide whether to read Name.
int TFrmFindCode::shownColumns() const {
    int n = 0;
    for (int i = 0; i < DBGrid1->columns()->count(); ++i)
        if (DBGrid1->columns()->item(i)->visible())
            ++n;
    return n;
}

bool TFrmFindCode::takeRow() {
    if (!ADOQuery1.isActive() || ADOQuery1.isEmpty())
        return false;
    // Id is always overwritten from the current row, but Name only when at least two columns are
    // visible. For example, a grid showing Id and Name gives 2 > 1 and takes both, while a grid
    // showing only Id keeps the SelectedName the caller preset.
    SelectedId = ADOQuery1.text(QStringLiteral("Id"));
    if (shownColumns() > 1)
        SelectedName = ADOQuery1.text(QStringLiteral("Name"));
    return true;
}

void TFrmFindCode::confirm() {
    // Without rows the preset stays and the caller keeps its field.
    takeRow();
    accept();
}

// Both results are cleared before closing, so a caller reading them after 取消 or the close box sees
// empty values rather than its preset. The query is closed as well.
void TFrmFindCode::reject() {
    SelectedId.clear();
    SelectedName.clear();
    ADOQuery1.close();
    TFrmBaseD::reject();
}

bool TFrmFindCode::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Escape) {
            // Esc takes the highlighted row, as 确定 does.
            confirm();
            return true;
        }
        // Down in the search box moves focus into the grid so the arrow keys then step through
        // rows; the event is consumed so the line edit does not see it.
        if (o == Edit1 && ke->key() == Qt::Key_Down) {
            DBGrid1->setFocus();
            return true;
        }
        // One Enter takes the highlighted row, from the search box as from the grid.
        if (o == Edit1 && IsEnterKey(ke)) {
            if (takeRow())
                accept();
            // Enter is consumed even when no row was taken, so it is not passed on further.
            return true;
        }
        if (o == DBGrid1 && IsEnterKey(ke)) {
            if (takeRow())
                accept();
            return true;
        }
    }
    // Every other event, and every key not handled above, goes to the base dialog's filter.
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmFindCode::keyPressEvent(QKeyEvent* e) {
    // Esc reaching the dialog itself, from a control without this filter, is treated like 确定
    // instead of QDialog's own reject.
    if (e->key() == Qt::Key_Escape) {
        confirm();
        return;
    }
    TFrmBaseD::keyPressEvent(e);
}

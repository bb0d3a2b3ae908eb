/*
 * Builds the supplier or client picker. m_kind, fixed at construction, chooses the window names,
 * the category table, the columns (clients get a credit-limit column) and the edit dialog used by
 * 增加. The list is always read through load, which joins the last search condition with the
 * category condition while one is chosen. A text change builds a fresh condition in the current
 * mode, the category button reloads with none, and a new partner reloads with the kept one. The
 * mode is read per kind in InitForm and stored on every change. OnlyMatch reads the stored mode
 * again, so a lookup made without opening the picker searches as the picker would.
 */
#include "masterdata/windows/FrmFindPartner.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/PartnerSearch.h"
#include "masterdata/windows/FrmPartnerDataEdit.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/windows/DialogRunner.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {
using Kind = PartnerRecord::Kind;
}

TFrmFindPartner::TFrmFindPartner(Kind kind, QWidget* parent) : TFrmFindCode(parent), m_kind(kind) {
    const bool supplier = kind == Kind::Supplier;
    setObjectName(supplier ? QStringLiteral("FrmFindSupplier") : QStringLiteral("FrmFindClient"));
    setWindowTitle(supplier ? QStringLiteral("选择供应商") : QStringLiteral("选择客户"));
    // The button takes no focus, so keys stay with the text or the grid.
    SpeedButton1 = new QToolButton(ToolBar1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("选择类别(&S)"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    // The button is added only when the toolbar's layout is a box layout.
    if (auto* bar = qobject_cast<QBoxLayout*>(ToolBar1->layout()))
        bar->addWidget(SpeedButton1);

    // Wide enough for the longest mode caption.
    TbCaption->setMinimumWidth(
        TbCaption->fontMetrics().horizontalAdvance(partners::modeCaption(partners::ByCodeOrName)) +
        24);
    // The four action members are filled in mode order: N1 is mode 0, N3 mode 1, N4 mode 2 and N5
    // mode 3.
    QAction** entries[] = {&N1, &N3, &N4, &N5};
    for (int mode = 0; mode < partners::kSearchModes; ++mode) {
        QAction* a = PopupMenu1->addAction(partners::modeEntry(mode));
        // Each action captures its own mode index.
        connect(a, &QAction::triggered, this, [this, mode] { SetSearchMode(mode); });
        *entries[mode] = a;
    }

    // Captions come from the fields; the amounts are formatted on opening.
    QList<data::Field> fields = {
        data::Field(QStringLiteral("Id"),
                    supplier ? QStringLiteral("编码") : QStringLiteral("编号")),
        data::Field(QStringLiteral("Name"), QStringLiteral("名称")),
        data::Field(QStringLiteral("SortName"), QStringLiteral("类别"))};
    // Only clients carry the credit limit, as a Double field.
    if (!supplier)
        fields << data::Field(QStringLiteral("BeliveSum"), QStringLiteral("信用额度"),
                              QMetaType::Double);
    fields << data::Field(QStringLiteral("Contact"), QStringLiteral("联系人"))
           << data::Field(QStringLiteral("Tel"), QStringLiteral("电话"));
    ADOQuery1.setFields(fields);
    // One grid column is added per field, in field order.
    for (const data::Field& f : fields)
        DBGrid1->columns()->add()->setFieldName(f.name);

    // textChanged ignores the signal's argument and reads Edit1 itself.
    connect(Edit1, &QLineEdit::textChanged, this, &TFrmFindPartner::textChanged);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmFindPartner::SpeedButton1Click);
    connect(BtAdd, &QPushButton::clicked, this, &TFrmFindPartner::BtAddClick);
    resize(560, 380);
}

void TFrmFindPartner::InitForm() {
    TFrmFindCode::InitForm();
    // The amount formats for this kind are set at each opening.
    SetPartnerAmountFormats(ADOQuery1, m_kind);
    try {
        // If the read fails, SearchMode keeps its value from the previous opening.
        SearchMode = partners::loadMode(DMSystem().SysConn(), m_kind);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
    TbCaption->setText(partners::modeCaption(SearchMode));
    SortChosen = false;
    SortFilter.clear();
    SpeedButton1->setText(QStringLiteral("选择类别(&S)"));
    {
        // The blocker is scoped, so the single textChanged call below does the only read.
        const QSignalBlocker quiet(Edit1);
        Edit1->setText(SelectedId);
    }
    textChanged();
}

void TFrmFindPartner::textChanged() {
    const QString text = Edit1->text();
    // Empty text means no search condition, so every partner under the category is listed.
    load(text.isEmpty() ? db::Condition() : partners::modeCondition(SearchMode, text));
}

void TFrmFindPartner::load(const db::Condition& search) {
    // The condition is kept so that BtAddClick can reload with the same search.
    m_search = search;
    // SortFilter is used only while SortChosen is set.
    const db::Condition sort = SortChosen ? partners::sortCondition(SortFilter) : db::Condition();
    const partners::PickerQuery q = partners::pickerQuery(m_kind, SearchMode, sort, search);
    try {
        ADOQuery1.load(DMData().Conn(), q.sql, q.values);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

void TFrmFindPartner::SetSearchMode(int mode) {
    SearchMode = mode;
    // Only the loaded rows are re-sorted by the mode's column. The new mode's condition applies
    // from the next text change.
    ADOQuery1.sort(partners::modeSortColumn(mode));
    TbCaption->setText(partners::modeCaption(mode));
    try {
        partners::storeMode(DMSystem().SysConn(), m_kind, mode);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

void TFrmFindPartner::SpeedButton1Click() {
    if (!SortChosen) {
        // The category tree is the kind's own table.
        SortFilter = PickCategory(partners::table(m_kind)).key;
        SortChosen = true;
        SpeedButton1->setText(QStringLiteral("取消类别(&S)"));
    } else {
        SortFilter.clear();
        SortChosen = false;
        SpeedButton1->setText(QStringLiteral("选择类别(&S)"));
    }
    // Either way the category alone filters until the search text changes.
    load({});
}

void TFrmFindPartner::BtAddClick() {
    std::unique_ptr<TFrmPartnerDataEdit> dialog;
    if (m_kind == Kind::Supplier)
        dialog = std::make_unique<TFrmSupplierDataEdit>(this);
    else
        dialog = std::make_unique<TFrmClientDataEdit>(this);
    // EditMode 1 opens the dialog for a new partner, as in the goods pickers.
    dialog->EditMode = 1;
    dialog->AutoCode = false;
    ui::DialogRunner::instance().exec(dialog.get());
    // The list is reloaded with the kept search so that a partner just added can be chosen. This
    // also runs when the dialog was cancelled.
    load(m_search);
}

QString TFrmFindPartner::OnlyMatch(const QString& text) {
    try {
        // The stored mode is read here instead of SearchMode, so the result does not depend on
        // InitForm having run.
        return partners::onlyMatch(DMData().Conn(), m_kind,
                                   partners::loadMode(DMSystem().SysConn(), m_kind), text);
    } catch (const db::DbError&) {
        return {};  // the picker opens and says what failed
    }
}

bool TFrmFindPartner::eventFilter(QObject* o, QEvent* e) {
    if ((o == Edit1 || o == DBGrid1) && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_F6) {
        // F6 re-applies the current mode: the rows are sorted by its column and the mode is stored
        // again.
        SetSearchMode(SearchMode);
        return true;
    }
    return TFrmFindCode::eventFilter(o, e);
}

// Ownership of the new picker passes to the caller.
std::unique_ptr<TFrmFindCode> MakePartnerPicker(bool clients, QWidget* parent) {
    if (clients)
        return std::make_unique<TFrmFindClient>(parent);
    return std::make_unique<TFrmFindSupplier>(parent);
}

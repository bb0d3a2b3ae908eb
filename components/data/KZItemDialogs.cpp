/*
 * Three dialogs that feed goods codes into a data set. TFrmAddItemRct edits the quantity and price
 * fields of the current row of a grid whose current column is ItemCode. PickItemByName searches
 * Goods by name: a single hit is written straight into the field, several open TFrmSelectItemName
 * to choose from, and none opens TFrmNewMaterial to create the item. Each value written back goes
 * through setFieldText, so the field's onSetText handler runs as it would for typed text.
 */
#include "components/data/KZItemDialogs.h"

#include "components/controls/KZDBCtrls.h"
#include "components/controls/KZImeLookup.h"
#include "components/controls/KZMsgDlg.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZDBVGrid.h"
#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/KZUtils.h"
#include "platform/windows/DialogRunner.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
TKzButton* toolButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new TKzButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCaption(QString::fromUtf8(caption));
    // The layout is created on first use, so several buttons added to one panel line up side by
    // side.
    if (!parent->layout())
        new QHBoxLayout(parent);
    parent->layout()->setContentsMargins(0, 0, 0, 0);
    parent->layout()->addWidget(b);
    return b;
}

bool isEnter(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

db::Connection* business() {
    const ImeLookupSources& src = CurrentImeLookupSources();
    // Null when the look-up sources give no business connection; callers then do nothing.
    return src.business ? src.business() : nullptr;
}

// A field takes a value the way a user's typing gives it: through its look-up when it has one.
void setFieldText(data::DataSet& ds, const QString& field, const QString& text) {
    const int fi = ds.fieldIndex(field);
    if (fi < 0)
        return;
    if (!ds.isEditing())
        ds.edit();
    // Empty text is stored as a null value; the handler then gets the text as typed, so a look-up
    // can act on it.
    ds.setValue(fi, text.isEmpty() ? QVariant() : QVariant(text));
    const auto handler = ds.field(fi).onSetText;
    if (handler)
        handler(ds, text);
}
}  // namespace

// ---- 请输入数量

TFrmAddItemRct::TFrmAddItemRct(TKZCustomDBGrid* grid, QWidget* parent)
    : TFrmDlgBase(parent), m_grid(grid) {
    setObjectName(QStringLiteral("FrmAddItemRct"));
    setWindowTitle(QStringLiteral("请输入数量"));
    resize(300, 330);
    BtnSave = toolButton("BtnSave", "确定[F2]", PnlLeft);
    BtnSave->setToolTip(QStringLiteral("确定退出"));
    connect(BtnSave, &TKzButton::clicked, this, [this] { Save(); });
}

void TFrmAddItemRct::InitForm() {
    m_ds = m_grid ? m_grid->dataSource() : nullptr;
    TKZColumn* current = m_grid ? m_grid->currentColumn() : nullptr;
    // The dialog only serves a grid whose current column is ItemCode (case-insensitive); otherwise
    // the close is queued rather than done inside InitForm, and no editors are made.
    if (!m_ds || !current || current->fieldName().compare(u"ItemCode", Qt::CaseInsensitive) != 0) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // Charger and Class editors appear only when the grid's parent widget is the form named
    // FrmRpSOutItem.
    const bool sales = m_grid->parentWidget() &&
                       m_grid->parentWidget()->objectName() == QStringLiteral("FrmRpSOutItem");
    struct Spec {
        const char* field;
        const char* column;  // the grid column giving caption and read-only
        enum { Disabled, AsColumn, Focus, Plain, Button } kind;
    };
    // Each row names its field and the grid column that supplies its label; a row is left out when
    // either is missing. Disabled only shows, AsColumn copies the column's read-only state, Focus
    // marks the editor that gets the focus, Button shows the edit's button. Qty and MaxQty are
    // both Focus, so when both exist MaxQty's editor takes the focus as it comes later.
    const QList<Spec> specs = {
        {"ItemName", "ItemName", Spec::Disabled},
        {"Model", "Model", Spec::AsColumn},
        {"Qty", "Qty", Spec::Focus},
        {"MaxQty", "maxQty", Spec::Focus},
        {"minQty", "minQty", Spec::Plain},
        {"DisCount", "DisCount", Spec::AsColumn},
        {"Price", "Price", Spec::AsColumn},
        {"Bprice", "BPrice", Spec::AsColumn},
        {"Charger", "Charger", Spec::Button},
        {"Class", "Class", Spec::Button},
    };
    // Every editor is bound to the grid's data source at x 80, 180 by 20, with its button hidden;
    // the last one made becomes LastEdit, where Enter saves.
    auto make = [&](const QString& field, TKZColumn* column, int top) {
        auto* e = new tKZDBLabelEdit(this);
        e->setObjectName(QStringLiteral("Edt") + field);
        e->setDataSource(m_ds);
        e->setDataField(m_ds->field(m_ds->fieldIndex(field)).name);
        e->setGeometry(80, top, 180, 20);
        e->setLabelCaption(column->title()->caption());
        e->setLabelColor(palette().color(QPalette::WindowText));
        e->Button().setVisible(false);
        e->show();
        Edits << e;
        LastEdit = e;
        return e;
    };
    // The ItemCode editor heads the list, disabled; the others start at 87 and step down by 22.
    make(current->fieldName(), current, 65)->setEnabled(false);
    int top = 87;
    for (const Spec& s : specs) {
        const QString field = QString::fromLatin1(s.field);
        if ((field == u"Charger" || field == u"Class") && !sales)
            continue;
        TKZColumn* column = m_grid->columnByFieldName(QString::fromLatin1(s.column));
        if (!column || m_ds->fieldIndex(field) < 0)
            continue;
        tKZDBLabelEdit* e = make(field, column, top);
        top += 22;
        switch (s.kind) {
            case Spec::Disabled:
                e->setEnabled(false);
                break;
            case Spec::AsColumn:
                e->setReadOnly(column->readOnly());
                break;
            case Spec::Focus:
                FocusEdit = e;
                break;
            case Spec::Button:
                e->Button().setVisible(true);
                break;
            case Spec::Plain:
                break;
        }
    }
    if (LastEdit)
        LastEdit->installEventFilter(this);
    // The window only grows: the full sales list of ten rows ends at 307 and needs 327, which fits
    // the initial 330.
    resize(width(), std::max(height(), top + 20));
}

void TFrmAddItemRct::AfterInitForm() {
    if (FocusEdit)
        FocusEdit->setFocus();
}

void TFrmAddItemRct::Save() {
    // An enabled editor whose value is refused stops the save with the row still in edit; disabled
    // editors are skipped.
    for (tKZDBLabelEdit* e : std::as_const(Edits))
        if (e->isEnabled() && !e->updateRecord())
            return;
    // A failed post keeps the dialog open.
    if (m_ds && m_ds->isEditing() && !m_ds->post())
        return;
    accept();
}

void TFrmAddItemRct::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        Save();
        return;
    }
    TFrmDlgBase::keyPressEvent(e);
}

bool TFrmAddItemRct::eventFilter(QObject* watched, QEvent* e) {
    if (watched == LastEdit && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isEnter(k) || k->key() == Qt::Key_F2) {
            Save();
            return true;
        }
    }
    return TFrmDlgBase::eventFilter(watched, e);
}

void TFrmAddItemRct::closeEvent(QCloseEvent* e) {
    // Leaving any way but through Save drops the row's unposted changes.
    if (result() != QDialog::Accepted && m_ds && m_ds->isEditing())
        m_ds->cancel();
    TFrmDlgBase::closeEvent(e);
}

int ShowAddItemRct(TKZCustomDBGrid* grid) {
    auto* frm = new TFrmAddItemRct(grid);
    // The dialog is created on the heap and handed to DialogRunner, whose result is returned.
    return ui::DialogRunner::instance().exec(frm);
}

// ---- 请选择品种

TFrmSelectItemName::TFrmSelectItemName(QWidget* parent) : TFrmDlgBase(parent) {
    setObjectName(QStringLiteral("FrmSelectItemName"));
    setWindowTitle(QStringLiteral("请选择品种"));
    setAttribute(Qt::WA_DeleteOnClose, false);  // PickItemByName frees it
    resize(420, 320);
    auto* body = new QVBoxLayout(Body);
    body->setContentsMargins(0, 0, 0, 0);
    QryItemName = new data::DataSet(this);
    dbgridItemName = new TKZDBGrid(Body);
    dbgridItemName->setObjectName(QStringLiteral("dbgridItemName"));
    dbgridItemName->setReadOnly(true);
    dbgridItemName->setDefaultRowHeight(20);
    dbgridItemName->setDataSource(QryItemName);
    body->addWidget(dbgridItemName);
    dbgridItemName->installEventFilter(this);
    // Taken tells a choice by double-click or Enter from a dismissal, since the query has a
    // current row either way.
    connect(dbgridItemName, &TKZCustomDBGrid::dblClick, this, [this] {
        Taken = true;
        accept();
    });
}

void TFrmSelectItemName::keyPressEvent(QKeyEvent* e) {
    if (isEnter(e)) {
        Taken = true;
        accept();
        return;
    }
    TFrmDlgBase::keyPressEvent(e);
}

// The grid is watched so Enter pressed inside it also picks the row.
bool TFrmSelectItemName::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(e))) {
        Taken = true;
        accept();
        return true;
    }
    return TFrmDlgBase::eventFilter(watched, e);
}

void PickItemByName(const QString& text, data::DataSet& ds, const QString& field) {
    // Blank text clears the field without searching.
    if (text.trimmed().isEmpty()) {
        setFieldText(ds, field, QString());
        return;
    }
    db::Connection* conn = business();
    // Without a business connection the field is left as it was.
    if (!conn)
        return;
    // The picker lives on this stack frame, so its query stays readable after exec returns.
    TFrmSelectItemName frm;
    try {
        // At most 200 goods whose Name contains the trimmed text, ordered by Id; the first column
        // is the Id that is written back.
        const db::Condition byName =
            db::Condition::contains(QStringLiteral("Name"), text.trimmed());
        frm.QryItemName->load(*conn,
                              QStringLiteral("select Id as 编号, Name as 名称, Unit as 单位 from "
                                             "Goods where ") +
                                  byName.sql() + QStringLiteral(" order by Id limit 200"),
                              byName.values());
    } catch (const db::DbError& e) {
        // A failed search shows its message and leaves the field unchanged.
        ErrorBox(e.message(), QString());
        return;
    }
    const int rows = frm.QryItemName->recordCount();
    // One hit fills the field at once, several ask the user, none clears the field and opens the
    // new-item form with the typed text as its name.
    if (rows == 1) {
        setFieldText(ds, field, frm.QryItemName->text(QStringLiteral("编号")));
    } else if (rows > 1) {
        frm.QryItemName->first();
        ui::DialogRunner::instance().exec(&frm);
        // The field is set only when the user picked a row; closing the picker leaves it as it
        // was.
        if (frm.Taken && frm.QryItemName->currentRow() >= 0)
            setFieldText(ds, field, frm.QryItemName->text(QStringLiteral("编号")));
    } else {
        setFieldText(ds, field, QString());
        ShowNewMaterial(&ds, field, QString(), text.trimmed());
    }
}

// ---- 新件

NewItemCodes MakeItemCodes(const QString& itemCode, const QString& partsCode) {
    // An empty item code falls back to the parts code; both are upper-cased, and the level code is
    // what follows the first space, at most 30 characters. Item " ab 123 " with parts "p1" gives
    // item "AB 123", parts "P1", level "123"; an empty item with parts "x-1" gives "X-1" for all
    // three.
    NewItemCodes c;
    c.partsCode = partsCode.toUpper();
    c.itemCode = itemCode.trimmed().isEmpty() ? c.partsCode : itemCode.trimmed();
    c.itemCode = c.itemCode.toUpper();
    const qsizetype blank = c.itemCode.indexOf(u' ');
    c.levelCode = (blank >= 0 ? c.itemCode.mid(blank + 1) : c.itemCode).left(30);
    return c;
}

TFrmNewMaterial::TFrmNewMaterial(data::DataSet* ds, const QString& field, const QString& code,
                                 const QString& name, QWidget* parent)
    : TFrmDlgBase(parent), m_target(ds), m_field(field), m_code(code), m_name(name) {
    setObjectName(QStringLiteral("FrmNewMaterial"));
    setWindowTitle(QStringLiteral("新件"));
    resize(520, 460);
    // The add button stays hidden and F2 is swallowed, so the form only saves.
    BtnAdd = toolButton("BtnAdd", "增加", PnlLeft);
    BtnAdd->hide();
    BtnSave = toolButton("BtnSave", "保存", PnlLeft);
    auto* hint = new QLabel(QStringLiteral("[F5] 保存"), Pnlcenter);
    hint->setAlignment(Qt::AlignCenter);
    (new QHBoxLayout(Pnlcenter))->addWidget(hint);
    Material = new data::DataSet(this);
    auto* body = new QVBoxLayout(Body);
    body->setContentsMargins(2, 2, 2, 2);
    // All three grids edit the same Material row; columns are cleared so only those added below
    // show, and each grid is watched for F5 and Enter.
    auto grid = [&](const char* objName, bool scroll, int stretch) {
        auto* g = new TKZDBVGrid(Body);
        g->setObjectName(QString::fromLatin1(objName));
        g->setDataSource(Material);
        g->setTitlesWidth(100);
        g->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->clearColumns();
        g->installEventFilter(this);
        body->addWidget(g, stretch);
        return g;
    };
    DBVBase = grid("DBVBase", false, 2);
    Base2 = grid("Base2", true, 3);
    dbvPlus = grid("dbvPlus", true, 3);
    // The form's own row before the structure's: the price basis of the new item.
    TVColumn* priceMode = dbvPlus->addColumn(QStringLiteral("NewPriceMode"));
    priceMode->Caption = QStringLiteral("价格取向");
    priceMode->PickList = {QStringLiteral("取旧价"), QStringLiteral("取新价")};
    connect(BtnSave, &TKzButton::clicked, this, [this] { Save(); });
}

void TFrmNewMaterial::InitForm() {
    const ImeLookupSources& src = CurrentImeLookupSources();
    db::Connection* sys = src.system ? src.system() : nullptr;
    db::Connection* biz = src.business ? src.business() : nullptr;
    // Without both connections the form stays with empty grids.
    if (!sys || !biz)
        return;
    // A stored statement the structure names that is not one read-only select is refused here.
    data::DataSet found;
    try {
        // With a code, the existing item is read into found by its Id.
        TblMaterial.OpenStructure(*sys, *biz, QStringLiteral("EMaterial"), *Material, false);
        if (!m_code.isEmpty())
            TblMaterial.OpenMstQuery(*biz, db::Condition(QStringLiteral("Id = ?"), {m_code}), found,
                                     1);
    } catch (const db::DbError& e) {
        ErrorBox(e.message(), QString());
        return;
    }
    buildEditorColumns();
    if (!m_code.isEmpty()) {
        // The item's row is copied into the structure's table, which keeps its fields.
        if (found.isEmpty()) {
            // An unknown code closes Material, so no row is prepared below and Save later refuses
            // the form.
            Material->close();
        } else {
            // Only fields the structure also has are copied.
            Material->append();
            for (int i = 0; i < found.fieldCount(); ++i)
                if (Material->fieldIndex(found.field(i).name) >= 0)
                    Material->setValue(found.field(i).name, found.value(i));
            Material->post();
        }
    }
    // A form opened for a target field pre-fills the three code fields with that field's current
    // text and the name with the given one; without a target, only an empty table gets a new row,
    // named when a name was given.
    if (m_target && Material->isActive()) {
        if (Material->isEmpty())
            Material->append();
        else
            Material->edit();
        const QString typed = m_target->text(m_field);
        for (const char* f : {"ItemCode", "PartsCode", "LevelCode"})
            if (Material->fieldIndex(QString::fromLatin1(f)) >= 0)
                Material->setValue(QString::fromLatin1(f), typed);
        if (Material->fieldIndex(QStringLiteral("ItemName")) >= 0)
            Material->setValue(QStringLiteral("ItemName"), m_name);
    } else if (Material->isActive() && Material->isEmpty()) {
        Material->append();
        if (!m_name.isEmpty() && Material->fieldIndex(QStringLiteral("ItemName")) >= 0)
            Material->setValue(QStringLiteral("ItemName"), m_name);
    }
    for (TKZDBVGrid* g : {DBVBase, Base2, dbvPlus})
        g->layoutChanged();
    DBVBase->setFocus();
}

void TFrmNewMaterial::buildEditorColumns() {
    for (const TMstSection& s : std::as_const(TblMaterial.MstSections)) {
        // A section is shown only when its DBControl names one of the three grids and its field is
        // in Material; editable sections with an action get an ellipsis button.
        TKZDBVGrid* g = findChild<TKZDBVGrid*>(s.DBControl.trimmed());
        const QString name = s.MstSectionName(false);
        if (!g || s.DBControl.trimmed().isEmpty() || Material->fieldIndex(name) < 0)
            continue;
        TVColumn* c = g->addColumn(name);
        c->Caption = s.CFieldName;
        c->ReadOnly = s.IsReadOnly;
        if (!s.IsReadOnly && !s.ActionType.isEmpty())
            c->ButtonStyle = cbsEllipsis;
    }
}

bool TFrmNewMaterial::Save() {
    for (TKZDBVGrid* g : {DBVBase, Base2, dbvPlus})
        if (!g->updateData())
            return false;
    data::DataSet* m = Material;
    try {
        // Validation failures are raised as DbError so they share the error box with database
        // errors.
        if (!m->isActive() || m->currentRow() < 0)
            throw db::DbError(QStringLiteral("Dataset not in edit or insert mode"));
        auto has = [m](const char* f) { return m->fieldIndex(QString::fromLatin1(f)) >= 0; };
        auto text = [m](const char* f) { return m->text(QString::fromLatin1(f)); };
        // Codes are normalised through MakeItemCodes only while the row is being edited.
        if (m->isEditing()) {
            const NewItemCodes c = MakeItemCodes(text("ItemCode"), text("PartsCode"));
            if (has("PartsCode"))
                m->setValue(QStringLiteral("PartsCode"), c.partsCode);
            if (has("Model"))
                m->setValue(QStringLiteral("Model"), text("Model").toUpper());
            m->setValue(QStringLiteral("ItemCode"), c.itemCode);
            if (has("LevelCode"))
                m->setValue(QStringLiteral("LevelCode"), c.levelCode);
        }
        const QString name = text("ItemName").trimmed();
        // A non-empty name also fills whichever of PY, WBH and WB the structure has, opening the
        // row for edit when needed.
        if (!name.isEmpty()) {
            const text::NameCodes codes = GetNameCodes(name);
            if (!m->isEditing())
                m->edit();
            if (has("PY"))
                m->setValue(QStringLiteral("PY"), codes.py);
            if (has("WBH"))
                m->setValue(QStringLiteral("WBH"), codes.wbh);
            if (has("WB"))
                m->setValue(QStringLiteral("WB"), codes.wb);
        }
        // A required field left empty is refused as the engine would refuse it.
        for (const data::Field& f : m->fields())
            if (f.required && m->text(f.name).trimmed().isEmpty())
                throw db::DbError(QStringLiteral("Field '") + f.title() +
                                  QStringLiteral("' must have a value"));
        QString error;
        const QString code = text("ItemCode");
        // An item never overwrites another one that has its code; an item opened by its code
        // is saved over its own row, even when its code was changed.
        db::Connection* conn = business();
        // Compared case-insensitively: an item opened as ab1 may be saved as AB1 without counting
        // as a duplicate, while a new item, with m_code empty, is refused for any code already in
        // Goods.
        if (code.compare(m_code, Qt::CaseInsensitive) != 0 && conn &&
            conn->scalar(QStringLiteral("select 1 from Goods where Id = ?"), {code}).isValid())
            throw db::DbError(QStringLiteral("duplicate key"));
        const QString row = m_code.isEmpty() ? code : m_code;
        if (!TblMaterial.SaveRows(db::Condition(QStringLiteral("Id = ?"), {row}), true, &error))
            throw db::DbError(error);
        // The saved code goes back into the target field through its look-up, as if typed.
        if (m_target && !m_field.isEmpty())
            setFieldText(*m_target, m_field, code);
    } catch (const db::DbError& e) {
        // Every failure keeps the form open for correction.
        ErrorBox(TranslateDBError(e.message()), QString());
        return false;
    }
    accept();
    return true;
}

void TFrmNewMaterial::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        Save();
        return;
    }
    if (e->key() == Qt::Key_F2)
        return;  // 增加 does nothing here
    TFrmDlgBase::keyPressEvent(e);
}

bool TFrmNewMaterial::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* g = qobject_cast<TKZDBVGrid*>(watched);
        // F5 saves from any watched grid before the grid can take the key.
        if (k->key() == Qt::Key_F5) {
            Save();
            return true;
        }
        // Enter on the last row of a part goes on to the next part; after the last, saves.
        if (g && isEnter(k) && g->columnCount() > 0 && g->selectedIndex() == g->columnCount() - 1) {
            // The order is DBVBase, Base2, dbvPlus; a value the grid refuses keeps the key
            // consumed and the focus where it is.
            if (!g->updateData())
                return true;
            if (g == dbvPlus) {
                Save();
            } else {
                TKZDBVGrid* next = g == DBVBase ? Base2 : dbvPlus;
                next->setSelectedIndex(0);
                next->setFocus();
            }
            return true;
        }
    }
    return TFrmDlgBase::eventFilter(watched, e);
}

void ShowNewMaterial(data::DataSet* ds, const QString& field, const QString& code,
                     const QString& name) {
    auto* frm = new TFrmNewMaterial(ds, field, code, name);
    // The form's result is not returned; the caller sees the outcome in the target field.
    ui::DialogRunner::instance().exec(frm);
}

/*
 * Shows a code-search dialog over one table, built on TFrmFindCode. The constructor adds the grid
 * columns and the code-search menu entry. Subclasses narrow the rows with SetWhere and may add a
 * name search with OfferNameSearch. Reload builds one select from these settings and the edit's
 * text, and runs again whenever the text, the search mode or the added rows change. InitForm fills
 * the edit before the first read with its signals blocked, so the rows are read only once.
 */
#include "masterdata/windows/MasterPicker.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "components/data/KZDBGrid.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

MasterPicker::MasterPicker(const QString& caption, const QString& table, QList<Column> columns,
                           QWidget* parent)
    : TFrmFindCode(parent), m_table(table), m_columns(std::move(columns)) {
    setWindowTitle(caption);
    ModeCaption = CodeModeCaption = QStringLiteral("按编码查找");
    N1 = PopupMenu1->addAction(QStringLiteral("按编码查找"), this, [this] { setMode(0); });
    N1->setObjectName(QStringLiteral("N1"));
    for (const Column& c : m_columns) {
        TKZColumn* col = DBGrid1->columns()->add();
        col->setFieldName(c.field);
        col->title()->setCaption(c.caption);
        col->title()->setAlignment(Qt::AlignCenter);
        col->setWidth(c.width);
    }
    // Each change of the text reads the rows again, with no delay and no minimum length.
    connect(Edit1, &QLineEdit::textChanged, this, &MasterPicker::Reload);
    connect(BtAdd, &QPushButton::clicked, this, [this] {
        AddRecord();
        Reload();
    });
}

void MasterPicker::SetWhere(const QString& where, const QVariantList& values) {
    m_where = where;
    m_whereValues = values;
}

void MasterPicker::OfferNameSearch(const QString& field) {
    m_nameField = field;
    N2 = PopupMenu1->addAction(QStringLiteral("按名称查找"), this, [this] { setMode(1); });
    N2->setObjectName(QStringLiteral("N2"));
}

void MasterPicker::InitForm() {
    TFrmFindCode::InitForm();
    TbCaption->setText(ModeCaption);
    const QSignalBlocker quiet(Edit1);
    // Typed text takes priority over the preset code. With neither, or with PresetToSearch false
    // and nothing typed, the search starts empty and Reload lists every admitted row.
    Edit1->setText(!TypedText.isEmpty() ? TypedText : PresetToSearch ? SelectedId : QString());
    Reload();
}

void MasterPicker::setMode(int mode) {
    SearchMode = mode;
    TbCaption->setText(mode == 0 ? CodeModeCaption : QStringLiteral("按名称查找"));
    Reload();
}

void MasterPicker::Reload() {
    db::Condition where(m_where, m_whereValues);
    const QString t = Edit1->text();
    // Mode 1 searches by name only after OfferNameSearch has set a field; otherwise the search
    // falls back to the prefix search on Id.
    const bool byName = SearchMode == 1 && !m_nameField.isEmpty();
    if (!t.isEmpty())
        where.andWith(byName ? db::Condition::contains(m_nameField, t)
                             : db::Condition::startsWith(QStringLiteral("Id"), t));
    const db::Connection& conn = DMData().Conn();
    // The order follows the searched column, so a name search lists its rows by name.
    const QString sql = QStringLiteral("select * from ") + conn.checkedTable(m_table) +
                        where.whereClause() + QStringLiteral(" order by ") +
                        (byName ? m_nameField : QStringLiteral("Id"));
    try {
        ADOQuery1.load(conn, sql, where.values());
        ADOQuery1.first();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
    }
}

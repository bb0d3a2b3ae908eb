/*
 * Keeps the grid's column definitions, each of which falls back to its bound field or to the grid
 * for any property it has not set. Every setter calls changed(), which goes to the collection's
 * notify(); between beginUpdate() and endUpdate() these calls only mark a change as pending, and
 * one columnsChanged signal follows when the last lock is released. The collection owns its
 * columns and deletes them. Until a column is added it holds default columns, one per visible
 * field, which the first add() throws away.
 */
#include "components/data/KZDBGridColumns.h"

#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridParts.h"
#include "platform/data/DataSet.h"

#include <QFontMetrics>

// An assigned caption wins, then the bound field's title, then the bare field name, so an unbound
// column still shows something.
QString TKZColumnTitle::caption() const {
    if (m_caption)
        return *m_caption;
    if (const data::Field* f = m_column->field())
        return f->title();
    return m_column->fieldName();
}

QColor TKZColumnTitle::color() const {
    if (m_color)
        return *m_color;
    // With no grid the title falls back to the button-face colour.
    TKZCustomDBGrid* g = m_column->grid();
    return g ? g->fixedColor() : TKZCustomGrid::btnFace();
}

TKZColumn::TKZColumn(TKZDBGridColumns* collection, bool isDefault)
    : m_collection(collection), m_default(isDefault), m_title(this) {}

TKZColumn::~TKZColumn() = default;

TKZCustomDBGrid* TKZColumn::grid() const {
    return m_collection ? m_collection->grid() : nullptr;
}

int TKZColumn::index() const {
    return m_collection ? m_collection->indexOf(this) : -1;
}

void TKZColumn::changed() {
    if (m_collection)
        m_collection->notify();
}

void TKZColumn::setFieldName(const QString& name) {
    m_fieldName = name;
    changed();
}

// Returns -1 when there is no grid, no data source or no field name, so field() and every fallback
// that uses it need no further checks.
int TKZColumn::fieldIndex() const {
    TKZCustomDBGrid* g = grid();
    if (!g || !g->dataSource() || m_fieldName.isEmpty())
        return -1;
    return g->dataSource()->fieldIndex(m_fieldName);
}

const data::Field* TKZColumn::field() const {
    const int i = fieldIndex();
    return i < 0 ? nullptr : &grid()->dataSource()->field(i);
}

Qt::Alignment TKZColumn::alignment() const {
    if (m_alignment)
        return *m_alignment;
    // Numeric fields (double, int, long long) align right; every other type, and an unbound
    // column, aligns left.
    if (const data::Field* f = field())
        if (f->type == QMetaType::Double || f->type == QMetaType::Int ||
            f->type == QMetaType::LongLong)
            return Qt::AlignRight;
    return Qt::AlignLeft;
}

void TKZColumn::setAlignment(Qt::Alignment a) {
    m_alignment = a;
    changed();
}

void TKZColumn::setButtonStyle(TKZColumnButtonStyle style) {
    // Setting the same style again returns without a notification.
    if (style == m_buttonStyle)
        return;
    m_buttonStyle = style;
    // The glyph is picked only when none was set and a field is bound, so a glyph given by the
    // caller is never replaced; date and time fields get the date glyph.
    if (style == cbsEllipsis && m_glyph.isNull())
        if (const data::Field* f = field()) {
            const bool date = f->type == QMetaType::QDate || f->type == QMetaType::QDateTime ||
                              f->type == QMetaType::QTime;
            m_glyph =
                kzpix::glyph(date ? QStringLiteral("KZDATEBMP") : QStringLiteral("KZBUTTONBMP"));
        }
    changed();
}

QColor TKZColumn::color() const {
    if (m_color)
        return *m_color;
    TKZCustomDBGrid* g = grid();
    return g ? g->color() : QColor(Qt::white);
}

void TKZColumn::setColor(const QColor& c) {
    m_color = c;
    changed();
}

QFont TKZColumn::font() const {
    if (m_font)
        return *m_font;
    TKZCustomDBGrid* g = grid();
    return g ? g->font() : QFont();
}

void TKZColumn::setFont(const QFont& f) {
    m_font = f;
    changed();
}

void TKZColumn::setPickList(const QStringList& items) {
    m_pickList = items;
    changed();
}

// An explicit setting overrides the field; an unbound column is writable.
bool TKZColumn::readOnly() const {
    if (m_readOnly)
        return *m_readOnly;
    const data::Field* f = field();
    return f && f->readOnly;
}

void TKZColumn::setReadOnly(bool ro) {
    m_readOnly = ro;
    changed();
}

// Width from the field: 64 pixels when unbound; otherwise the field's character width, or a
// per-type count when that is 0 or less, times the width of '0' plus 4. With a '0' of 7 pixels a
// double field gives 7 * 10 + 4 = 74.
int TKZColumn::defaultWidth() const {
    TKZCustomDBGrid* g = grid();
    const data::Field* f = field();
    if (!f)
        return 64;
    int chars = f->width;
    if (chars <= 0) {
        switch (f->type) {
            case QMetaType::Bool:
                chars = 4;
                break;
            case QMetaType::QDate:
                chars = 10;
                break;
            case QMetaType::QDateTime:
                chars = 19;
                break;
            case QMetaType::Double:
            case QMetaType::Int:
            case QMetaType::LongLong:
                chars = 10;
                break;
            default:
                chars = 12;
                break;
        }
    }
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(u'0') * chars + 4;
    if (g && (g->options() & dgTitles)) {
        // A levelled caption needs the width of its own (last) level only.
        const QString cap = m_title.caption().section(u'_', -1);
        w = std::max(w, QFontMetrics(g->titleFont()).horizontalAdvance(cap) + 4);
    }
    return w;
}

// A hidden column keeps its width in storedWidth(), so showing it again restores the old size.
int TKZColumn::width() const {
    return m_visible ? storedWidth() : -1;
}

int TKZColumn::storedWidth() const {
    return m_width ? *m_width : defaultWidth();
}

void TKZColumn::setWidth(int w) {
    m_width = w;
    changed();
}

void TKZColumn::setVisible(bool v) {
    m_visible = v;
    changed();
}

void TKZColumn::setTabStop(bool t) {
    m_tabStop = t;
    changed();
}

// The owning collection and the default flag are not copied. An unassigned caption on the other
// column leaves this column's caption as it was, and the single changed() at the end gives one
// notification for all fields.
void TKZColumn::assign(const TKZColumn& o) {
    m_fieldName = o.m_fieldName;
    m_inputType = o.m_inputType;
    m_alignment = o.m_alignment;
    m_buttonStyle = o.m_buttonStyle;
    m_color = o.m_color;
    m_dropDownRows = o.m_dropDownRows;
    m_font = o.m_font;
    m_pickList = o.m_pickList;
    m_readOnly = o.m_readOnly;
    if (o.m_title.captionAssigned())
        m_title.setCaption(o.m_title.caption());
    m_title.setAlignment(o.m_title.alignment());
    m_width = o.m_width;
    m_visible = o.m_visible;
    m_glyph = o.m_glyph;
    m_tabStop = o.m_tabStop;
    m_imeControl = o.m_imeControl;
    changed();
}

// Clears the overrides so the values follow the field and grid again; field name, pick list,
// visibility, tab stop, glyph and drop-down rows stay.
void TKZColumn::restoreDefaults() {
    m_alignment.reset();
    m_color.reset();
    m_font.reset();
    m_readOnly.reset();
    m_width.reset();
    m_title = TKZColumnTitle(this);
    m_buttonStyle = cbsAuto;
    changed();
}

TKZDBGridColumns::TKZDBGridColumns(TKZCustomDBGrid* grid) : QObject(grid), m_grid(grid) {}

TKZDBGridColumns::~TKZDBGridColumns() {
    qDeleteAll(m_items);
}

void TKZDBGridColumns::notify() {
    if (m_updateLock > 0) {
        m_pending = true;
        return;
    }
    Q_EMIT columnsChanged();
}

void TKZDBGridColumns::endUpdate() {
    // An endUpdate() without a matching beginUpdate() does nothing; the signal goes out only if a
    // change came in while locked.
    if (m_updateLock > 0 && --m_updateLock == 0 && m_pending) {
        m_pending = false;
        Q_EMIT columnsChanged();
    }
}

TKZColumn* TKZDBGridColumns::add() {
    // Adding to default columns first deletes them, so the first user column starts a new set; the
    // new column is not a default one, so later adds keep it.
    if (!m_items.isEmpty() && isDefaultState()) {
        qDeleteAll(m_items);
        m_items.clear();
    }
    auto* c = new TKZColumn(this);
    m_items << c;
    notify();
    return c;
}

// Out-of-range indexes are ignored without a notification.
void TKZDBGridColumns::remove(int index) {
    if (index < 0 || index >= count())
        return;
    delete m_items.takeAt(index);
    notify();
}

void TKZDBGridColumns::clear() {
    qDeleteAll(m_items);
    m_items.clear();
    notify();
}

int TKZDBGridColumns::indexOf(const TKZColumn* c) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i] == c)
            return i;
    return -1;
}

void TKZDBGridColumns::move(int from, int to) {
    // A move to the same place, or with any index out of range, changes nothing and sends no
    // signal.
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    m_items.move(from, to);
    notify();
}

// An empty collection counts as default.
bool TKZDBGridColumns::isDefaultState() const {
    for (const TKZColumn* c : m_items)
        if (!c->isDefault())
            return false;
    return true;
}

// Does nothing once a user column exists. The field name is set directly, so no signal is sent per
// column, and none at all from this method.
void TKZDBGridColumns::rebuildDefault() {
    if (!isDefaultState())
        return;
    qDeleteAll(m_items);
    m_items.clear();
    if (data::DataSet* ds = m_grid->dataSource())
        for (const data::Field& f : ds->fields()) {
            if (!f.visible)
                continue;
            auto* c = new TKZColumn(this, true);
            c->m_fieldName = f.name;
            m_items << c;
        }
}

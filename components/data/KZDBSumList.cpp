/*
 * Keeps one sum per listed field of the attached data set, stored in m_sums in the same order as
 * m_fields. Most data set signals trigger a full recalc. Rows appended at the end go through
 * addRows instead, which adds only the new rows onto the totals already held. Every successful
 * update ends with sumListChanged.
 */
#include "components/data/KZDBSumList.h"

TKZDBSumList::TKZDBSumList(QObject* parent) : QObject(parent) {}

void TKZDBSumList::setDataSet(data::DataSet* ds) {
    // Drop the old data set's connections, so its signals no longer trigger recalculation.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    if (ds) {
        connect(ds, &data::DataSet::rowsReset, this, &TKZDBSumList::recalc);
        connect(ds, &data::DataSet::columnFilled, this, &TKZDBSumList::recalc);
        connect(ds, &data::DataSet::rowInserted, this, &TKZDBSumList::recalc);
        connect(ds, &data::DataSet::rowsAppended, this, &TKZDBSumList::addRows);
        connect(ds, &data::DataSet::rowRemoved, this, &TKZDBSumList::recalc);
        connect(ds, &data::DataSet::valueChanged, this, &TKZDBSumList::recalc);
        connect(ds, &data::DataSet::afterCancel, this, &TKZDBSumList::recalc);
    }
    recalc();
}

void TKZDBSumList::setFieldNames(const QStringList& names) {
    m_fields = names;
    recalc();
}

void TKZDBSumList::addField(const QString& name) {
    m_fields << name;
    recalc();
}

void TKZDBSumList::clearFields() {
    m_fields.clear();
    recalc();
}

void TKZDBSumList::setActive(bool on) {
    m_active = on;
    if (on)
        recalc();
}

// Case-insensitive linear search. With duplicate names the first entry wins. An unknown name gives
// 0, the same as a listed field that the data set lacks.
double TKZDBSumList::sumOf(const QString& fieldName) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return m_sums.value(i);
    return 0;
}

void TKZDBSumList::recalc() {
    // While inactive, the sums stay as they were and can fall out of step with m_fields. addRows
    // detects this by comparing the two sizes.
    if (!m_active)
        return;
    // Start from zeros sized to the field list. A field the data set lacks, or an inactive data
    // set, leaves its sum at 0.
    m_sums = QList<double>(m_fields.size(), 0.0);
    if (m_ds && m_ds->isActive()) {
        for (int i = 0; i < m_fields.size(); ++i) {
            const int fi = m_ds->fieldIndex(m_fields[i]);
            if (fi >= 0)
                m_sums[i] = m_ds->sum(fi);
        }
    }
    Q_EMIT sumListChanged();
}

void TKZDBSumList::addRows(int first, int last) {
    // Without a valid running total to extend, fall back to a full recalc. When inactive, that
    // recalc returns at once.
    if (!m_active || !m_ds || m_sums.size() != m_fields.size())
        return recalc();
    for (int i = 0; i < m_fields.size(); ++i) {
        const int fi = m_ds->fieldIndex(m_fields[i]);
        if (fi >= 0)
            m_sums[i] = m_ds->sum(fi, first, last, m_sums[i]);
    }
    Q_EMIT sumListChanged();
}

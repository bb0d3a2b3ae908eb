/*
 * Keeps a list of objects and turns them into a compact JSON array, one record per object holding
 * its class name, its object name, the stored writable properties its class declares and its
 * dynamic properties. Reading parses such an array and makes each object through the factory
 * registered for its class, under StreamWindow or else the owner. It sets the properties back and
 * keeps each object name unique among its siblings. ReadFromStream itself does not add the objects
 * it makes to the list. The DataSet methods only move these bytes into and out of FieldName of the
 * current row.
 */
#include "components/data/KZStream.h"

#include "platform/data/DataSet.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>

namespace {
// A function-local static shared by every stream and filled by RegisterClass. It is keyed by the
// name WriteToStream records from metaObject()->className(), so a class must be registered under
// exactly that name to be read back.
QHash<QString, std::function<QObject*(QObject*)>>& registry() {
    static QHash<QString, std::function<QObject*(QObject*)>> classes;
    return classes;
}

bool fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}
}  // namespace

TKZStream::TKZStream(QObject* owner) : QObject(owner), StreamWindow(owner) {}

void TKZStream::RegisterClass(const QString& className, std::function<QObject*(QObject*)> make) {
    registry().insert(className, std::move(make));
}

// Example: class "TKzButton" gives "KzButton1", or "KzButton2" when the owner already has a direct
// child named KzButton1. Without an owner the first candidate, ending in 1, is returned at once.
QString TKZStream::UniqueName(QObject* owner, const QString& className) {
    const QString base = className.mid(1);
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!owner || !owner->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
            return name;
    }
}

void TKZStream::AddComponent(QObject* component) {
    if (!component)
        return;
    m_list.append({component->objectName(), component});
    if (OnAddComponent)
        OnAddComponent(this, component);
}

// Entries are dropped front to back and the handler is called only for objects still alive; the
// objects themselves are not deleted here.
void TKZStream::Clear() {
    while (!m_list.isEmpty()) {
        if (OnRemoveComponent && m_list.first().component)
            OnRemoveComponent(this, m_list.first().component);
        m_list.removeFirst();
    }
}

QByteArray TKZStream::WriteToStream() {
    QJsonArray records;
    QObject* owner = parent();
    for (const Entry& e : std::as_const(m_list)) {
        QObject* c = e.component;
        if (!c)
            continue;
        // The index is -1 when the parent is not among the owner's children; Tag is set as a
        // dynamic property, so the loop below writes it with the others.
        if (isUseTag && c->parent() && owner)
            c->setProperty("Tag", owner->children().indexOf(c->parent()));
        bool allow = true;
        if (OnWritingComponent)
            OnWritingComponent(this, c, allow);
        if (allow) {
            QJsonObject props;
            const QMetaObject* mo = c->metaObject();
            // Starting after QObject's own properties leaves out objectName, which goes into
            // "name" instead.
            for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
                const QMetaProperty p = mo->property(i);
                if (p.isStored() && p.isWritable())
                    props.insert(QString::fromLatin1(p.name()), QJsonValue::fromVariant(p.read(c)));
            }
            for (const QByteArray& name : c->dynamicPropertyNames())
                props.insert(QString::fromLatin1(name),
                             QJsonValue::fromVariant(c->property(name.constData())));
            records.append(
                QJsonObject{{QStringLiteral("class"), QString::fromLatin1(mo->className())},
                            {QStringLiteral("name"), c->objectName()},
                            {QStringLiteral("properties"), props}});
        }
        if (OnWriteComponent)
            OnWriteComponent(this, c);
    }
    const QByteArray bytes = QJsonDocument(records).toJson(QJsonDocument::Compact);
    if (OnWriteToStream)
        OnWriteToStream(this);
    return bytes;
}

bool TKZStream::ReadFromStream(const QByteArray& bytes, QString* error) {
    // OnRegister fires before the bytes are parsed, even for input that then fails, so classes
    // registered by it are found by the lookups below.
    if (OnRegister)
        OnRegister(this);
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isArray())
        return fail(error, QStringLiteral("不是有效的数据流"));
    QObject* owner = parent();
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject r = v.toObject();
        const QString cls = r.value(QLatin1String("class")).toString();
        const auto make = registry().value(cls);
        if (!make)
            return fail(error, QStringLiteral("Class %1 not found").arg(cls));
        QObject* c = make(StreamWindow ? StreamWindow.data() : owner);
        const QJsonObject props = r.value(QLatin1String("properties")).toObject();
        // Setting a name the class does not declare creates a dynamic property, which is how the
        // dynamic properties written above come back.
        for (auto it = props.begin(); it != props.end(); ++it)
            c->setProperty(it.key().toLatin1().constData(), it.value().toVariant());
        QString name = r.value(QLatin1String("name")).toString();
        QObject* holder = c->parent();
        // A record named Edit1 read into a window that already has another child Edit1 is renamed
        // through UniqueName from its class; an empty name is kept as it is.
        if (holder && !name.isEmpty()) {
            const auto same = holder->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly);
            if (same.size() > 1 || (same.size() == 1 && same.first() != c))
                name = UniqueName(holder, cls);
        }
        c->setObjectName(name);
        if (OnReadComponent)
            OnReadComponent(this, c);
    }
    if (OnReadFromStream)
        OnReadFromStream(this);
    return true;
}

bool TKZStream::WriteToDataSet(QString* error) {
    if (!DataSet || !DataSet->isActive())
        return true;
    if (!DataSet->isEditing())
        return fail(error, QStringLiteral("Dataset not in edit or insert mode"));
    if (DataSet->fieldIndex(FieldName) < 0)
        return fail(error, QStringLiteral("Field '%1' not found").arg(FieldName));
    DataSet->setValue(FieldName, WriteToStream());
    return true;
}

bool TKZStream::ReadFromDataSet(QString* error) {
    if (!DataSet || !DataSet->isActive())
        return true;
    if (DataSet->fieldIndex(FieldName) < 0)
        return fail(error, QStringLiteral("Field '%1' not found").arg(FieldName));
    return ReadFromStream(DataSet->value(FieldName).toByteArray(), error);
}

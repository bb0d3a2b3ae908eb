#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace data {
class DataSet;
}

// Stores a list of objects with their declared properties in a field of a data set's current
// row and reads such a list back, creating the objects again (by their registered class) with
// the stream's owner as owner. The stream is JSON: one record per object (class, name,
// properties), in list order.
class TKZStream : public QObject {
    Q_OBJECT
public:
    explicit TKZStream(QObject* owner);

    QString FileName;  // kept only
    // The parent given to the objects read; the owner at first.
    QPointer<QObject> StreamWindow;
    // Before writing, an object with a parent gets that parent's index among the owner's
    // children as its "Tag" property.
    bool isUseTag = true;
    QPointer<data::DataSet> DataSet;
    QString FieldName;

    std::function<void(TKZStream*)> OnRegister, OnReadFromStream, OnWriteToStream;
    std::function<void(TKZStream*, QObject*)> OnAddComponent, OnRemoveComponent, OnReadComponent,
        OnWriteComponent;
    // allow false leaves the object out of the stream (OnWriteComponent still fires).
    std::function<void(TKZStream*, QObject*, bool& allow)> OnWritingComponent;

    // A missing object is ignored.
    void AddComponent(QObject* component);
    void Clear();
    int count() const { return static_cast<int>(m_list.size()); }

    QByteArray WriteToStream();
    // False with *error for a stream that is not one or names an unregistered class; the
    // objects read before the fault stay.
    bool ReadFromStream(const QByteArray& bytes, QString* error = nullptr);
    // Nothing without an active data set; writing needs its row in edit or insert state.
    bool WriteToDataSet(QString* error = nullptr);
    bool ReadFromDataSet(QString* error = nullptr);

    // The classes a stream may hold, each with how to make one for an owner.
    static void RegisterClass(const QString& className, std::function<QObject*(QObject*)> make);
    // The owner's first free name: the class name without its first letter and 1, 2, ...
    static QString UniqueName(QObject* owner, const QString& className);

private:
    struct Entry {
        QString name;
        QPointer<QObject> component;
    };
    QList<Entry> m_list;
};

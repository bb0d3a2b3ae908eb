// The object stream store: a list of objects into a field of a data set's row and back.
#include "components/data/KZStream.h"
#include "platform/data/DataSet.h"

#include <gtest/gtest.h>
#include <QTimer>

namespace {
// The fixture registers a QTimer factory so the stream can rebuild timers by class name. It then
// opens a data set with one QByteArray field and appends a row, which leaves the row editable for
// WriteToDataSet. The events list logs each callback in the order it fires.
struct Owner {
    QObject owner;
    data::DataSet ds;
    TKZStream* stream;
    QStringList events;
    Owner() {
        TKZStream::RegisterClass(QStringLiteral("QTimer"),
                                 [](QObject* parent) { return new QTimer(parent); });
        ds.setFields({{QStringLiteral("RctData"), {}, QMetaType::QByteArray}});
        ds.open();
        ds.append();
        stream = new TKZStream(&owner);
        stream->DataSet = &ds;
        stream->FieldName = QStringLiteral("RctData");
        stream->OnRegister = [this](TKZStream*) { events << QStringLiteral("register"); };
        stream->OnReadFromStream = [this](TKZStream*) { events << QStringLiteral("read"); };
        // Each component read back adds its object name to the events list.
        stream->OnReadComponent = [this](TKZStream*, QObject* c) { events << c->objectName(); };
    }
    QTimer* timer(const char* name, int interval) {
        auto* t = new QTimer(&owner);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        return t;
    }
};
}  // namespace

TEST(KZStream, EmptyListStoresOnlyTheEndAndReadsBackNothing) {
    Owner o;
    ASSERT_TRUE(o.stream->WriteToDataSet());
    // An empty list is stored as the bytes "[]".
    EXPECT_EQ(o.ds.value(QStringLiteral("RctData")).toByteArray(), QByteArray("[]"));
    const int children = static_cast<int>(o.owner.children().size());
    ASSERT_TRUE(o.stream->ReadFromDataSet());
    EXPECT_EQ(o.owner.children().size(), children);
    // Reading the empty array creates no children and fires no OnReadComponent, so only register
    // and read are logged.
    EXPECT_EQ(o.events, (QStringList{QStringLiteral("register"), QStringLiteral("read")}));
}

TEST(KZStream, RefusedObjectsStayOutAndCopiesGetNewNames) {
    Owner o;
    QTimer* a = o.timer("Timer", 250);
    QTimer* b = o.timer("Refused", 9);
    o.stream->AddComponent(a);
    o.stream->AddComponent(b);
    // Only the two timers are kept.
    o.stream->AddComponent(nullptr);  // ignored
    EXPECT_EQ(o.stream->count(), 2);
    QStringList written;
    o.stream->OnWritingComponent = [](TKZStream*, QObject* c, bool& allow) {
        // Setting allow to false vetoes an object. Here only the one named Refused is vetoed.
        allow = c->objectName() != u"Refused";
    };
    o.stream->OnWriteComponent = [&](TKZStream*, QObject* c) { written << c->objectName(); };
    ASSERT_TRUE(o.stream->WriteToDataSet());
    // OnWriteComponent still reports the vetoed object, even though its name never reaches the
    // stored bytes.
    EXPECT_EQ(written, (QStringList{QStringLiteral("Timer"), QStringLiteral("Refused")}));
    EXPECT_FALSE(o.ds.value(QStringLiteral("RctData")).toByteArray().contains("Refused"));
    // Read twice into the same owner: the copies are renamed after their class.
    ASSERT_TRUE(o.stream->ReadFromDataSet());
    ASSERT_TRUE(o.stream->ReadFromDataSet());
    // The original timer already holds the name Timer, so each read copy gets its class-based name
    // with a rising number.
    auto* first = o.owner.findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* second = o.owner.findChild<QTimer*>(QStringLiteral("Timer2"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The copy gets back the interval of 250 that was stored from the original.
    EXPECT_EQ(second->interval(), 250);
    // Not in edit: writing fails; an unregistered class fails to read.
    o.ds.post();
    QString error;
    EXPECT_FALSE(o.stream->WriteToDataSet(&error));
    EXPECT_EQ(error, QStringLiteral("Dataset not in edit or insert mode"));
    // The JSON names a class with no registered factory, and the error text names that class.
    EXPECT_FALSE(o.stream->ReadFromStream(R"([{"class":"TUnknown","name":"x"}])", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("TUnknown")));
    o.stream->Clear();
    EXPECT_EQ(o.stream->count(), 0);
}

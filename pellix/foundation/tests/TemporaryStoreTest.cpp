#include "pellix/foundation/CTemporaryDataManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

namespace {

using Pellix::CTemporaryDataManager;

// A second program using the store: it writes its own values and reports the
// value it finds for the key it is given.
int StoreChild(const QStringList& args)
{
    CTemporaryDataManager& store = CTemporaryDataManager::Instance();
    const QString seen = store.GetValue(args.value(0), QStringLiteral("<none>")).toString();
    store.SetValue(args.value(0), QStringLiteral("child"));
    QTextStream(stdout) << seen << "\n" << store.StoreFileName() << "\n";
    return 0;
}
PELLIX_TEST_CHILD(temporary_store, StoreChild);

TEST(TemporaryStore, ValuesGroupsAndDefaults)
{
    CTemporaryDataManager& store = CTemporaryDataManager::Instance();
    EXPECT_EQ(store.GetValue("never/set", 7).toInt(), 7);
    store.SetValue("group/a", 1);
    store.SetValue("group/b", 2);
    store.SetValue("other", "x");
    EXPECT_EQ(store.GetValue("group/a").toInt(), 1);
    store.RemoveKey("group");
    EXPECT_FALSE(store.GetValue("group/a").isValid());
    EXPECT_FALSE(store.GetValue("group/b").isValid());
    EXPECT_EQ(store.GetValue("other").toString(), "x");
}

TEST(TemporaryStore, TwoProcessesKeepTheirOwnValues)
{
    CTemporaryDataManager& store = CTemporaryDataManager::Instance();
    store.SetValue("shared/key", "parent");

    QByteArray output;
    ASSERT_EQ(PellixTest::RunChild("temporary_store", {"shared/key"}, &output), 0);
    const QList<QByteArray> lines = output.split('\n');
    ASSERT_GE(lines.size(), 2);
    // The child neither sees nor wipes the parent's values, and removes its own store at exit.
    EXPECT_EQ(lines.at(0), "<none>");
    EXPECT_EQ(store.GetValue("shared/key").toString(), "parent");
    EXPECT_NE(QString::fromLocal8Bit(lines.at(1)), store.StoreFileName());
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(lines.at(1))));
}

}  // namespace

/*
 * Checks CGenericDS, a handle on an XML tree, against a small inline document and fixture files.
 * GetChild and GetChildrenCount see element children only, while GetChildByName searches every
 * depth. A missing or out-of-range node comes back as an empty handle: reads on it give defaults,
 * and SetValue and SetAttribute return false. Copies share one tree, so a value set through one
 * handle is seen through every copy. LoadXML reads GB2312 and GBK files, while SaveXML writes a
 * GB2312 declaration and refuses any text GB2312 cannot encode, leaving the old file untouched.
 */
#include "LayoutFixtures.h"
#include "pellix/media/layouts/CGenericDS.h"
#include "suite/testing/NoFileGrowth.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextCodec>

#include <unistd.h>

namespace {

using Pellix::CGenericDS;

// The root has three element children: Other, ElementConfig and Tail, so GetChild(1) is
// ElementConfig. Name is a grandchild of ElementConfig, inside ElementItems, and Empty holds no
// text.
const char kDoc[] = "<Layouts><Other/><ElementConfig><WndSize>4</WndSize><Empty/>"
                    "<ElementItems><Name>deep</Name><Item/></ElementItems></ElementConfig><Tail/></Layouts>";

// Returns by value; a parse failure is recorded by EXPECT_TRUE, but the handle is still returned.
CGenericDS Parsed()
{
    CGenericDS doc;
    EXPECT_TRUE(doc.PhaseXml(kDoc));
    return doc;
}

TEST(CGenericDS, WalksElementChildrenOnly)
{
    CGenericDS doc;
    ASSERT_TRUE(doc.PhaseXml("<R>text<A/><!-- c --><ElementConfig/>more<B/></R>"));
    // Text and comment nodes are skipped, leaving the three elements A, ElementConfig and B.
    EXPECT_EQ(doc.GetChildrenCount(), 3);
    EXPECT_EQ(doc.GetChild(1).GetName(), "ElementConfig");
    // Index 5 is past the end and yields an empty-named handle with no children; chaining GetChild
    // on a childless node does the same.
    CGenericDS past = doc.GetChild(5);
    EXPECT_TRUE(past.GetName().isEmpty());
    EXPECT_EQ(past.GetChildrenCount(), 0);
    EXPECT_EQ(doc.GetChild(0).GetChild(0).GetChildrenCount(), 0);
}

TEST(CGenericDS, GetChildByNameSearchesEveryDepth)
{
    // GetChild(1) is ElementConfig, and Name is found two levels below it.
    CGenericDS config = Parsed().GetChild(1);
    EXPECT_EQ(config.GetChildByName("Name").GetValue(), "deep");
    EXPECT_TRUE(config.GetChildByName("Missing").GetName().isEmpty());
    // A search that starts from an empty handle also yields an empty handle.
    EXPECT_TRUE(config.GetChildByName("Empty").GetChildByName("Name").GetName().isEmpty());
}

TEST(CGenericDS, SetValueReplacesOrAppendsAndIsSharedByCopies)
{
    CGenericDS doc = Parsed();
    CGenericDS wnd = doc.GetChildByName("WndSize");
    // SetValue replaces the existing text of WndSize and appends text to Empty, which had none.
    // The copy sees both changes.
    ASSERT_TRUE(wnd.SetValue("9"));
    CGenericDS empty = doc.GetChildByName("Empty");
    ASSERT_TRUE(empty.SetValue("new"));
    CGenericDS copy = doc;
    EXPECT_EQ(copy.GetChildByName("WndSize").GetValue(), "9");
    EXPECT_EQ(copy.GetChildByName("Empty").GetValue(), "new");
    EXPECT_FALSE(CGenericDS().SetValue("x"));
    QString value;
    // The out-parameter form of GetValue returns false for an element without text.
    EXPECT_FALSE(doc.GetChildByName("Other").GetValue(value));
}

TEST(CGenericDS, RemoveChildByNameOnlyRemovesDirectChildren)
{
    CGenericDS doc = Parsed();
    CGenericDS config = doc.GetChild(1);
    // Removal by name returns true even when the name exists only deeper and nothing is removed.
    EXPECT_TRUE(config.RemoveChild("Name"));  // a grandchild: nothing removed
    EXPECT_EQ(config.GetChildByName("Name").GetValue(), "deep");
    EXPECT_TRUE(config.RemoveChild("Empty"));
    // Removing Empty leaves WndSize and ElementItems as the two remaining children.
    EXPECT_EQ(config.GetChildrenCount(), 2);
    EXPECT_TRUE(CGenericDS().RemoveChild("x"));
    // Index 2 is out of range once Empty is gone, so this removal fails.
    EXPECT_FALSE(config.RemoveChild(2));
    // Removing Other at index 0 shifts ElementConfig to index 0.
    EXPECT_TRUE(doc.RemoveChild(0));
    EXPECT_EQ(doc.GetChild(0).GetName(), "ElementConfig");
}

TEST(CGenericDS, AttributesAndCreatedChildren)
{
    CGenericDS item = Parsed().GetChildByName("Item");
    // GetAttribute returns the given default when the attribute is absent or the handle is empty.
    EXPECT_EQ(item.GetAttribute("row", "dflt"), "dflt");
    EXPECT_TRUE(item.SetAttribute("row", "3"));
    EXPECT_EQ(item.GetAttribute("row", "dflt"), "3");
    EXPECT_EQ(CGenericDS().GetAttribute("row", "dflt"), "dflt");
    EXPECT_FALSE(CGenericDS().SetAttribute("row", "1"));
    EXPECT_TRUE(CGenericDS().CreateChild("X").GetName().isEmpty());

    CGenericDS root;
    // A root created from scratch serialises with a GB2312 declaration.
    ASSERT_TRUE(root.CreateASRoot("Layouts"));
    root.CreateChild("ElementConfig").CreateChild("Name").SetValue("n");
    EXPECT_TRUE(root.GetXml().contains("<Name>n</Name>"));
    EXPECT_TRUE(root.GetXml().contains("encoding=\"GB2312\""));
}

TEST(CGenericDS, LoadFailures)
{
    CGenericDS doc;
    // Each failed load leaves the handle empty; mismatched tags also fail to parse.
    EXPECT_FALSE(doc.LoadXML(QString()));
    EXPECT_FALSE(doc.LoadXML(LayoutFixtures::Path("missing.xml")));
    EXPECT_FALSE(doc.LoadXML(LayoutFixtures::Path("not_xml.txt")));
    EXPECT_TRUE(doc.GetName().isEmpty());
    EXPECT_FALSE(doc.PhaseXml(QString()));
    EXPECT_FALSE(doc.PhaseXml("<a><b></a>"));
}

TEST(CGenericDS, Gb2312RoundTripKeepsChineseNames)
{
    // Every encoding test below needs Qt's GB2312 codec.
    ASSERT_NE(QTextCodec::codecForName("GB2312"), nullptr);
    QTemporaryDir dir;
    const QString path = LayoutFixtures::Copy("custom_gb2312.xml", dir);
    CGenericDS doc;
    ASSERT_TRUE(doc.LoadXML(path));
    EXPECT_EQ(doc.GetChild(0).GetChildByName("Name").GetValue(), QString::fromUtf8("自定义布局一"));
    doc.GetChild(1).GetChildByName("Name").SetValue(QString::fromUtf8("改名的布局"));
    ASSERT_TRUE(doc.SaveXML(path));
    const QByteArray bytes = LayoutFixtures::Read(path);
    // The saved bytes hold the new name encoded in GB2312, and reading the file back returns both
    // names unchanged.
    EXPECT_TRUE(bytes.contains(QTextCodec::codecForName("GB2312")->fromUnicode(QString::fromUtf8("改名的布局"))));
    CGenericDS again;
    ASSERT_TRUE(again.LoadXML(path));
    EXPECT_EQ(again.GetChild(1).GetChildByName("Name").GetValue(), QString::fromUtf8("改名的布局"));
    EXPECT_EQ(again.GetChild(0).GetChildByName("Name").GetValue(), QString::fromUtf8("自定义布局一"));
}

TEST(CGenericDS, UtfFileIsWrittenBackInGb2312)
{
    QTemporaryDir dir;
    const QString path = LayoutFixtures::Copy("standard.xml", dir);
    CGenericDS doc;
    ASSERT_TRUE(doc.LoadXML(path));
    doc.GetChild(1).GetChildByName("Name").SetValue(QString::fromUtf8("单画面"));
    ASSERT_TRUE(doc.SaveXML(path));
    const QByteArray bytes = LayoutFixtures::Read(path);
    // A file read with another declared encoding is saved in GB2312, with no UTF-8 declaration
    // left.
    EXPECT_FALSE(bytes.contains("UTF-8"));
    EXPECT_TRUE(bytes.contains(QTextCodec::codecForName("GB2312")->fromUnicode(QString::fromUtf8("单画面"))));
    CGenericDS again;
    ASSERT_TRUE(again.LoadXML(path));
    EXPECT_EQ(again.GetChild(1).GetChildByName("Name").GetValue(), QString::fromUtf8("单画面"));
}

// A failed or lossy save leaves the old file byte for byte and answers false.
TEST(CGenericDS, FailedSavesLeaveTheFileUntouched)
{
    QTemporaryDir dir;
    const QString path = LayoutFixtures::Copy("custom_gb2312.xml", dir);
    const QByteArray before = LayoutFixtures::Read(path);
    CGenericDS doc;
    ASSERT_TRUE(doc.LoadXML(path));

    CGenericDS lossy = doc;
    // Korean text and an emoji have no GB2312 encoding, so this save is refused before the file
    // changes.
    lossy.GetChild(0).GetChildByName("Name").SetValue(QString::fromUtf8("카메라 🎥"));
    EXPECT_FALSE(lossy.SaveXML(path));
    EXPECT_EQ(LayoutFixtures::Read(path), before);

    CGenericDS clean;
    ASSERT_TRUE(clean.LoadXML(path));
    {
        const suite::NoFileGrowth full;
        // The save is refused while the suite::NoFileGrowth guard is active, and saving into a
        // folder that does not exist also fails; the file keeps its old bytes in both cases.
        ASSERT_TRUE(full.Active());
        EXPECT_FALSE(clean.SaveXML(path));
    }
    EXPECT_EQ(LayoutFixtures::Read(path), before);
    EXPECT_FALSE(clean.SaveXML(dir.filePath("no/such/folder/layout.xml")));
    EXPECT_EQ(LayoutFixtures::Read(path), before);
}

// Layout files are GB2312 proper: what a GB2312 reader cannot decode is
// refused, not written in GBK under a GB2312 declaration.
TEST(CGenericDS, SavesGb2312ProperUnderItsOwnDeclaration)
{
    QTemporaryDir dir;
    const QString path = LayoutFixtures::Copy("custom_gb2312.xml", dir);
    CGenericDS doc;
    ASSERT_TRUE(doc.LoadXML(path));
    const QString name = QString::fromUtf8("画面一 Aa1");
    doc.GetChild(0).GetChildByName("Name").SetValue(name);
    ASSERT_TRUE(doc.SaveXML(path));
    const QByteArray saved = LayoutFixtures::Read(path);
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n")) << saved.left(60).constData();
    EXPECT_EQ(saved.count("<?xml"), 1);
    // EUC-CN bytes of 画面一, then the ASCII part unchanged.
    EXPECT_TRUE(saved.contains("<Name>\xbb\xad\xc3\xe6\xd2\xbb Aa1</Name>"));

    const struct {
        const char* what;
        const char* text;
    } refused[] = {
        {"traditional hanzi only in GBK", "畫面"},
        {"euro sign, one byte in GBK", "画面 €"},
        {"GBK's vertical forms", "︵"},
        {"outside both", "카메라"},
    };
    // Each row reloads the saved file, so no earlier refusal carries over; after every refused
    // save, the file must still equal saved.
    for (const auto& row : refused) {
        SCOPED_TRACE(row.what);
        CGenericDS again;
        ASSERT_TRUE(again.LoadXML(path));
        again.GetChild(0).GetChildByName("Name").SetValue(QString::fromUtf8(row.text));
        EXPECT_FALSE(again.SaveXML(path));
        EXPECT_EQ(LayoutFixtures::Read(path), saved);
    }

    // Saving what was read gives the same bytes back.
    CGenericDS reread;
    ASSERT_TRUE(reread.LoadXML(path));
    EXPECT_EQ(reread.GetChild(0).GetChildByName("Name").GetValue(), name);
    ASSERT_TRUE(reread.SaveXML(path));
    EXPECT_EQ(LayoutFixtures::Read(path), saved);
}

TEST(CGenericDS, ReadsFilesDeclaringGb2312OrGbk)
{
    QTemporaryDir dir;
    const struct {
        const char* declared;
        QByteArray bytes;
        const char* name;
    } rows[] = {
        {"GB2312", "\xbb\xad\xc3\xe6", "画面"},
        {"GBK", "\xae\x8b\xc3\xe6", "畫面"},
        {"gbk", "\xbb\xad\xc3\xe6", "画面"},
    };
    // The same file path is rewritten for each row; the GBK row stores bytes that only a GBK
    // reader decodes, and the lowercase name must be accepted too.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.declared);
        const QString path = dir.filePath(QStringLiteral("declared.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("<?xml version=\"1.0\" encoding=\"") + row.declared +
                   "\"?>\n<Layouts><ElementConfig><Name>" + row.bytes + "</Name></ElementConfig></Layouts>\n");
        file.close();
        CGenericDS doc;
        ASSERT_TRUE(doc.LoadXML(path));
        EXPECT_EQ(doc.GetChild(0).GetChildByName("Name").GetValue(), QString::fromUtf8(row.name));
    }
}

// A handle with no tree still saves successfully, writing the declaration line and nothing else.
TEST(CGenericDS, SaveOfAnEmptyDocumentWritesOnlyTheDeclaration)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xml"));
    CGenericDS doc;
    ASSERT_TRUE(doc.SaveXML(path));
    EXPECT_EQ(LayoutFixtures::Read(path), QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"));
}

}  // namespace

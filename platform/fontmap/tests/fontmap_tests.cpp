// The Windows font names resolve to installed sans faces that hold the
// Chinese texts the programs show. Links the mapping alone, not the toolkit.
#include "fontmap/FontMap.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Pager texts of the notice, and a mixed line as the programs' labels have.
const QStringList kTexts{QStringLiteral("首页 上一页 下一页 尾页"), QStringLiteral("录像下载 Download 2024-05-01")};

// The characters of `text` that `font`'s resolved face itself cannot draw
// (no fallback face may stand in).
QString MissingCharacters(QFont font, const QString &text)
{
    font.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(font);
    QString missing;
    for (uint ucs4 : text.toUcs4()) {
        if (!QChar::isSpace(ucs4) && !metrics.inFontUcs4(ucs4)) {
            missing += QString::fromUcs4(&ucs4, 1);
        }
    }
    return missing;
}

// QFont keeps substitutes in lower case.
QStringList Lower(QStringList names)
{
    for (QString &name : names) {
        name = name.toLower();
    }
    return names;
}

bool IsSerif(const QString &family)
{
    return family.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
           !family.contains(QLatin1String("Sans"), Qt::CaseInsensitive);
}

class FontMapTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_used = fontmap::InstallFontSubstitutions(); }
    static QStringList s_used;
};
QStringList FontMapTest::s_used;

TEST_F(FontMapTest, PrefersTheInstalledChineseSans)
{
    ASSERT_FALSE(s_used.isEmpty());
    EXPECT_EQ(s_used.first(), QStringLiteral("Noto Sans CJK SC")) << "fonts-noto-cjk is not installed";
    EXPECT_EQ(s_used, fontmap::InstalledStandIns());
    EXPECT_EQ(fontmap::InstallFontSubstitutions(), s_used); // the second call changes nothing
}

TEST_F(FontMapTest, EveryMappedNameResolvesToASansThatDrawsChinese)
{
    for (const QString &name : fontmap::MappedFamilies()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(QFont::substitutes(name), Lower(s_used));
        const QFont font(name, 12);
        const QString resolved = QFontInfo(font).family();
        EXPECT_FALSE(IsSerif(resolved)) << resolved.toStdString();
        for (const QString &text : kTexts) {
            EXPECT_EQ(MissingCharacters(font, text), QString()) << resolved.toStdString();
        }
    }
}

TEST_F(FontMapTest, StyleSheetFamiliesResolveLikeFonts)
{
    const struct {
        const char *styleSheet;
    } cases[] = {
        {"font-family: \"Microsoft YaHei UI\"; font-size: 14px;"},
        {"font-family: MicrosoftYaHeiUI; font-size: 12px;"},
        {"font-family: SimSun;"},
        {"font-family: \"Segoe UI Semibold\"; font-size: 12px;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.styleSheet);
        QLabel label(kTexts.first());
        label.setStyleSheet(QString::fromUtf8(c.styleSheet));
        label.ensurePolished();
        EXPECT_FALSE(IsSerif(QFontInfo(label.font()).family()));
        EXPECT_EQ(MissingCharacters(label.font(), label.text()), QString());
    }
}

TEST_F(FontMapTest, LabelInSimSunDrawsWithTheMappedFace)
{
    QLabel label(kTexts.first());
    label.setFont(QFont(QStringLiteral("SimSun"), 14));
    const QString face = QFontInfo(label.font()).family();
    EXPECT_EQ(face, s_used.first());
    EXPECT_EQ(MissingCharacters(label.font(), label.text()), QString());
}

TEST(FontMapNames, CoverTheNamesTheProgramsUse)
{
    QStringList names = fontmap::MappedFamilies();
    for (const char *name : {"Microsoft YaHei UI", "MicrosoftYaHeiUI", "Microsoft YaHei", "微软雅黑", "SimSun", "宋体",
                             "新宋体", "仿宋", "Segoe UI", "Segoe UI Semibold", "Arial"}) {
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    }
    EXPECT_EQ(names.removeDuplicates(), 0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

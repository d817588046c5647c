// The resources that the toolkit's host programs provide: every listed path
// loads, every path the toolkit's sources name is listed, and the icon font
// holds every glyph the toolkit asks for, drawn.
#include "fontmap/FontMap.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/foundation/CIconFontLoader.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextStream>

namespace {

struct ListedResource {
    QString path;
    QString kind;  // "svg", "file", "font" or the PNG's size "WxH"
    int line = 0;
};

QString SourceDir() { return QString::fromLocal8Bit(qgetenv("SUITE_SOURCE_DIR")); }

// The non-comment lines of a table file, split into fields.
QList<QStringList> ReadTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    QList<QStringList> rows;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (!line.isEmpty()) {
            rows << line.split(QRegularExpression(QStringLiteral("\\s+")));
        }
    }
    return rows;
}

QList<ListedResource> ListedResources()
{
    QList<ListedResource> listed;
    int line = 0;
    for (const QStringList& row : ReadTable(SourceDir() + QStringLiteral("/pellix/resources/resources.txt"))) {
        listed.append({row.value(0), row.value(1), ++line});
    }
    return listed;
}

QList<uint> IconFontCodePoints()
{
    QList<uint> points;
    for (const QStringList& row : ReadTable(SourceDir() + QStringLiteral("/pellix/resources/iconfont/glyphs.txt"))) {
        points << row.value(0).toUInt(nullptr, 16);
    }
    return points;
}

QString IconFontFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(Pellix::CIconFontLoader::kFontResource));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

TEST(HostResources, EveryListedPictureLoadsAtItsSize)
{
    const QList<ListedResource> listed = ListedResources();
    ASSERT_GE(listed.size(), 14);
    for (const ListedResource& resource : listed) {
        SCOPED_TRACE(resource.path.toStdString());
        ASSERT_TRUE(QFile::exists(resource.path));
        if (resource.kind == QLatin1String("font") || resource.kind == QLatin1String("file")) {
            continue;
        }
        QImageReader reader(resource.path);
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        if (resource.kind != QLatin1String("svg")) {
            // "WxH" for a PNG, "WxH@N" for a GIF of N frames.
            const QStringList sizeAndFrames = resource.kind.split(QLatin1Char('@'));
            EXPECT_EQ(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()), sizeAndFrames.first());
            EXPECT_EQ(format, QByteArray(sizeAndFrames.size() > 1 ? "gif" : "png"));
            if (sizeAndFrames.size() > 1) {
                EXPECT_EQ(reader.imageCount(), sizeAndFrames.at(1).toInt());
            }
        }
        // Not blank: some pixel is painted.
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y) {
            for (int x = 0; x < image.width() && !painted; ++x) {
                painted = qAlpha(image.pixel(x, y)) > 0;
            }
        }
        EXPECT_TRUE(painted);
    }
}

// A path the code builds with an argument (%1) matches any listed path of that form.
bool IsListed(const QString& path, const QSet<QString>& listed)
{
    if (!path.contains(QLatin1Char('%'))) {
        return listed.contains(path);
    }
    QString pattern = QRegularExpression::escape(path);
    // escape() turns "%1" into "\%1".
    pattern.replace(QRegularExpression(QStringLiteral("\\\\?%\\d")), QStringLiteral(".+"));
    const QRegularExpression form(QRegularExpression::anchoredPattern(pattern));
    for (const QString& candidate : listed) {
        if (form.match(candidate).hasMatch()) {
            return true;
        }
    }
    return false;
}

TEST(HostResources, EveryPathTheToolkitLoadsIsListed)
{
    QSet<QString> listed;
    for (const ListedResource& resource : ListedResources()) {
        listed.insert(resource.path);
    }
    // Resource paths as string literals (":/..." or ":images/...") and in
    // style sheets' url(...).
    const QRegularExpression literal(
        QStringLiteral("(?:\"|url\\()(:/?[A-Za-z][^\"\\s)]*\\.(?:svg|png|gif|ttf|jpg|ico|qss))(?:\"|\\))"));
    int found = 0;
    QDirIterator it(SourceDir() + QStringLiteral("/pellix"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qss")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QDir top(SourceDir());
    while (it.hasNext()) {
        const QString file = it.next();
        // Below the source root only: the checkout may sit in a folder "tests".
        if ((QLatin1Char('/') + top.relativeFilePath(file)).contains(QLatin1String("/tests/"))) {
            continue;  // tests name missing resources on purpose
        }
        QFile source(file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        auto matches = literal.globalMatch(QString::fromUtf8(source.readAll()));
        while (matches.hasNext()) {
            const QString path = matches.next().captured(1);
            ++found;
            EXPECT_TRUE(IsListed(path, listed))
                << path.toStdString() << " (in " << file.toStdString() << ") is not in pellix/resources/resources.txt";
        }
    }
    EXPECT_GE(found, 10);  // the scan itself works
}

TEST(HostResources, IconFontHoldsEveryGlyphTheToolkitUses)
{
    const QString family = IconFontFamily();
    ASSERT_EQ(family, QStringLiteral("Pellix Icons"));
    QFont font(family, 16);
    font.setStyleStrategy(QFont::NoFontMerging);  // the glyph must be in this font, not a fallback
    const QFontMetrics metrics(font);
    QFile file(QString::fromLatin1(Pellix::CIconFontLoader::kFontResource));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont raw(file.readAll(), 24);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), family);

    const QList<uint> points = IconFontCodePoints();
    const QList<uint> named{0xE6E7, 0xE64E, 0xE64F, 0xE650, 0xE651, 0xE6AC};
    for (uint point : named) {
        EXPECT_TRUE(points.contains(point)) << std::hex << point;
    }
    for (uint point : points) {
        SCOPED_TRACE(QString::number(point, 16).toStdString());
        EXPECT_TRUE(metrics.inFontUcs4(point));
        const QVector<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&point, 1));
        ASSERT_EQ(glyphs.size(), 1);
        EXPECT_NE(glyphs.first(), 0u);  // not .notdef
        EXPECT_FALSE(raw.pathForGlyph(glyphs.first()).isEmpty());
    }
    // Nothing else: letters are not in it.
    EXPECT_FALSE(metrics.inFontUcs4('A'));
}

TEST(HostResources, IconFontLoaderUsesTheHostFont)
{
    Pellix::CIconFontLoader& loader = Pellix::CIconFontLoader::Instance();
    EXPECT_EQ(loader.GetIconFont().family(), IconFontFamily());
}

// A calendar whose header row shows the week pictures (no weekday names):
// each of the seven header cells carries its weekday mark, so the row reads
// as a week and not as an empty bar.
TEST(HostResources, WeekPicturesMarkEveryHeaderCell)
{
    Pellix::CCalendarWidget calendar(nullptr);
    calendar.SetLeftWeekPixmap(QPixmap(QStringLiteral(":/Pellix/Calendar/week_left.svg")));
    calendar.SetMidWeekPixmap(QPixmap(QStringLiteral(":/Pellix/Calendar/week_mid.svg")));
    calendar.SetRightWeekPixmap(QPixmap(QStringLiteral(":/Pellix/Calendar/week_right.svg")));
    calendar.SetHorizontalHeaderFormat(static_cast<Pellix::struCalendarData::HorizontalHeaderFormat>(2));
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    auto* view = calendar.findChild<QAbstractItemView*>(QStringLiteral("m_pView"));
    ASSERT_NE(view, nullptr);
    const QImage shot = view->viewport()->grab().toImage();
    const QColor accent(0x2F, 0x80, 0xED);
    for (int column = 0; column < 7; ++column) {
        SCOPED_TRACE(column);
        const QRect cell = view->visualRect(view->model()->index(0, column));
        ASSERT_FALSE(cell.isEmpty());
        // The mark sits at the cell's centre, on the band.
        const QColor centre = shot.pixelColor(cell.center());
        EXPECT_LE(std::abs(centre.red() - accent.red()) + std::abs(centre.green() - accent.green()) +
                      std::abs(centre.blue() - accent.blue()),
                  30)
            << centre.name().toStdString();
    }
}

TEST(HostResources, ToolkitMapsTheWindowsFontNamesAtStartUp)
{
    // Loading the toolkit maps them, without a call of the program's own.
    EXPECT_FALSE(QFont::substitutes(QStringLiteral("SimSun")).isEmpty());
    const QStringList used = fontmap::InstallFontSubstitutions();
    ASSERT_FALSE(used.isEmpty());
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Microsoft YaHei UI")).value(0), used.first().toLower());
}

TEST(HostResources, ToolkitShowsQtsOwnTextsInChineseAtStartUp)
{
    // Loading the toolkit installs Qt's translation: its snapshot dialog's
    // "Save as" is Qt's file dialog.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QLabel* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text().toStdString(), "查找范围：") << "is qttranslations5-l10n installed?";
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

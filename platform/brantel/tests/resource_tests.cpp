// The skin loader and the rounded window mask.
#include "TestSupport.h"

#include "brantel/BrantelResource.h"
#include "brantel/RoundedRect.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class ResourceTests : public QObject {
    Q_OBJECT
private slots:
    void PackageRegistersAndGivesItsStyleSheet()
    {
        QString sheet = QStringLiteral("old text");
        QVERIFY(Brantel::InitResource(QStringLiteral(BRANTEL_TEST_PACKAGE), sheet, false));
        QCOMPARE(sheet.trimmed(), QStringLiteral("Brantel--CTableView::item{height:30px;}"));
        // Its images are found at their resource paths.
        QImage dot(QStringLiteral(":/brantel-test/dot.svg"));
        QVERIFY(!dot.isNull());
        QCOMPARE(QColor(dot.pixel(1, 1)), QColor(Qt::red));
    }

    void AppendKeepsTheTextBefore()
    {
        QString sheet = QStringLiteral("QWidget{}");
        QVERIFY(Brantel::InitResource(QStringLiteral(BRANTEL_TEST_PACKAGE), sheet, true));
        QVERIFY(sheet.startsWith(QStringLiteral("QWidget{}Brantel--CTableView::item")));
    }

    void NotAPackage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("text file") << QByteArray("Brantel--CTableView{}") << true;
        // Its length from the text itself: a count written by hand read past its end.
        static const char badMagic[] = "qres\xff\xff\xff\xff garbage";
        QTest::newRow("bad magic") << QByteArray(badMagic, sizeof(badMagic) - 1) << true;
    }
    void NotAPackage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("guiresourceDark.rcc"));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QString sheet = QStringLiteral("left over");
        QVERIFY(!Brantel::InitResource(path, sheet, false));
        QVERIFY(sheet.isEmpty());
        QVERIFY(!Brantel::InitResource(dir.path(), sheet, false)); // a folder
    }

    void SkinPackageStylesTheLibrary()
    {
        QString sheet;
        QVERIFY2(Brantel::InitResource(BrantelTest::SkinPackagePath(), sheet, false),
                 qPrintable(BrantelTest::SkinPackagePath()));
        for (const char *rule : {"Brantel--CBaseDialog", "Brantel--CPrimaryButton", "Brantel--CCalendarWidget",
                                 "QFrame#m_pFrame_show", "Brantel--CTableView", "Brantel--CPopoverDialog"})
            QVERIFY2(sheet.contains(QLatin1String(rule)), rule);
    }

    void RoundedRectCornersAndEdges_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("radius");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        const QRect r(10, 20, 100, 50);
        QTest::newRow("top-left corner pixel") << r << 10 << QPoint(10, 20) << false;
        QTest::newRow("top-right corner pixel") << r << 10 << QPoint(109, 20) << false;
        QTest::newRow("bottom-left corner pixel") << r << 10 << QPoint(10, 69) << false;
        QTest::newRow("bottom-right corner pixel") << r << 10 << QPoint(109, 69) << false;
        QTest::newRow("near the corner, outside the arc") << r << 10 << QPoint(12, 22) << false;
        QTest::newRow("inside the arc") << r << 10 << QPoint(14, 24) << true;
        QTest::newRow("top edge middle") << r << 10 << QPoint(60, 20) << true;
        QTest::newRow("left edge middle") << r << 10 << QPoint(10, 45) << true;
        QTest::newRow("bottom edge middle") << r << 10 << QPoint(60, 69) << true;
        QTest::newRow("right edge middle") << r << 10 << QPoint(109, 45) << true;
        QTest::newRow("arc meets the top edge") << r << 10 << QPoint(20, 20) << true;
        QTest::newRow("outside the rectangle") << r << 10 << QPoint(60, 70) << false;
        QTest::newRow("radius 0 keeps corners") << r << 0 << QPoint(10, 20) << true;
        QTest::newRow("radius 2, corner cut") << r << 2 << QPoint(10, 20) << false;
        QTest::newRow("radius 2, next pixel kept") << r << 2 << QPoint(11, 20) << true;
        QTest::newRow("huge radius clamps to half height") << r << 500 << QPoint(60, 20) << true;
        QTest::newRow("huge radius, left middle") << r << 500 << QPoint(10, 45) << true;
    }
    void RoundedRectCornersAndEdges()
    {
        QFETCH(QRect, rect);
        QFETCH(int, radius);
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        const QRegion region = Brantel::RoundedRect(rect, radius);
        QCOMPARE(region.contains(point), inside);
        QVERIFY(rect.contains(region.boundingRect()));
    }

    void RoundedRectIsSymmetric()
    {
        const QRect r(0, 0, 60, 40);
        const QRegion region = Brantel::RoundedRect(r, 8);
        for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x) {
                const bool in = region.contains(QPoint(x, y));
                QCOMPARE(region.contains(QPoint(r.width() - 1 - x, y)), in);
                QCOMPARE(region.contains(QPoint(x, r.height() - 1 - y)), in);
            }
        }
        QVERIFY(Brantel::RoundedRect(QRect(), 4).isEmpty());
    }
};

static BrantelTest::Register<ResourceTests> registerResourceTests;
#include "resource_tests.moc"

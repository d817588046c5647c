// The installation notice: placement, flags, and both ways of ending it.
#include "Orlune.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>

class OrluneTest : public QObject {
    Q_OBJECT
private slots:
    void position_data();
    void position();
    void formAndFlags();
    void confirmEndsTheLoopWithZero();
    void closingTheWindowEndsTheLoop();
    void programShowsAndEnds();
};

void OrluneTest::position_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("1920 x 1040") << QRect(0, 0, 1920, 1040) << QPoint(660, 420);
    QTest::newRow("odd sizes truncate") << QRect(0, 0, 1367, 767) << QPoint(383, 283);
    QTest::newRow("small screen") << QRect(0, 0, 400, 150) << QPoint(-100, -25);
}

void OrluneTest::position()
{
    QFETCH(QRect, available);
    QFETCH(QPoint, topLeft);
    QCOMPARE(Orlune::PositionFor(available), topLeft);
}

void OrluneTest::formAndFlags()
{
    Orlune o;
    QCOMPARE(o.objectName(), QString("OrluneClass"));
    QCOMPARE(o.size(), QSize(401, 189));
    QCOMPARE(o.windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
             Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QCOMPARE(o.findChild<QLabel *>("label")->text(), QString::fromUtf8("安装已完成，请刷新浏览器！"));
    QCOMPARE(o.findChild<QToolButton *>("confrim")->text(), QString::fromUtf8("确定"));
    QCOMPARE(o.pos(), Orlune::PositionFor(QGuiApplication::primaryScreen()->availableGeometry()));
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    QDir().mkpath("screenshots");
    QVERIFY(o.grab().save("screenshots/orlune.png"));
}

void OrluneTest::confirmEndsTheLoopWithZero()
{
    Orlune o;
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    QTimer::singleShot(0, &o, [&] { QTest::mouseClick(o.findChild<QToolButton *>("confrim"), Qt::LeftButton); });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
}

void OrluneTest::closingTheWindowEndsTheLoop()
{
    QVERIFY(QApplication::quitOnLastWindowClosed());
    Orlune o;
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    QTimer::singleShot(0, &o, [&] { o.close(); });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!o.isVisible());
}

// The program itself starts, shows its notice and keeps running until ended.
void OrluneTest::programShowsAndEnds()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QString::fromLocal8Bit(qgetenv("SUITE_BIN_DIR")) + "/Orlune", QStringList());
    QVERIFY(p.waitForStarted());
    QVERIFY(!p.waitForFinished(500));
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(5000));
}

QTEST_MAIN(OrluneTest)
#include "orlune_tests.moc"

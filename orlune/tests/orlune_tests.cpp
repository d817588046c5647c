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

#include "suite/testing/ChildWait.h"
#include "suite/testing/SpinUntil.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

class OrluneTest : public QObject {
    Q_OBJECT
private slots:
    void position_data();
    void position();
    void formAndFlags();
    void textsStandOutFromTheirBackground();
    void confirmEndsTheLoopWithZero();
    void closingTheWindowEndsTheLoop();
    void programShowsAndEnds();
    void aStandardErrorNobodyReadsEndsNothing();
};

// 1920x1040 gives 960-300 and 520-100, so (660, 420). 1367x767 halves by integer division to 683
// and 383, so (383, 283). 400x150 gives (-100, -25), because corners off the screen are not
// clamped.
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

// Only the two requested flag bits are compared, since the platform adds its own. The grab is
// saved under screenshots in the working directory.
void OrluneTest::formAndFlags()
{
    Orlune o;
    QCOMPARE(o.objectName(), QString("OrluneClass"));
    QCOMPARE(o.size(), QSize(401, 189));
    QCOMPARE(o.windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
             Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QCOMPARE(o.findChild<QLabel *>("label")->text(), QString::fromUtf8("安装已完成，请刷新浏览器！"));
    QCOMPARE(o.findChild<QToolButton *>("confrim")->text(), QString::fromUtf8("确定"));
    // The position is checked through PositionFor itself, so the check holds on any screen size.
    QCOMPARE(o.pos(), Orlune::PositionFor(QGuiApplication::primaryScreen()->availableGeometry()));
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    QDir().mkpath("screenshots");
    QVERIFY(o.grab().save("screenshots/orlune.png"));
}

namespace {

// sRGB relative luminance: each channel is linearised, then weighted 0.2126, 0.7152 and 0.0722.
double Luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The ratio runs from 1 (same colour) to 21 (black on white). The lighter luminance goes on top,
// and 0.05 is added to both.
double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void OrluneTest::textsStandOutFromTheirBackground()
{
    Orlune o;
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    // The whole window is grabbed once after it is exposed, so what gets measured is each widget's
    // painted background and not its style sheet.
    const QImage look = o.grab().toImage();
    struct Case {
        const char *name;
        QColor text;
        double least;
    } cases[] = {
        // The blue the notice has always had; its panel gives it contrast.
        {"label", QColor(0, 170, 255), 4.5},
        {"confrim", QColor(Qt::white), 3.0},
    };
    for (const Case &c : cases) {
        auto *w = o.findChild<QWidget *>(c.name);
        QVERIFY(w);
        QCOMPARE(w->palette().color(w->foregroundRole()), c.text);
        // The pixel 3,3 in from each widget's corner is taken as its background, away from the
        // centred text.
        const QPoint corner = w->mapTo(&o, QPoint(3, 3));
        const QColor background = look.pixelColor(corner);
        QVERIFY2(Contrast(c.text, background) >= c.least,
                 qPrintable(QString("%1: %2 on %3").arg(c.name, c.text.name(), background.name())));
    }
    // The text fits: nothing of it is cut at the label's edges.
    auto *label = o.findChild<QLabel *>("label");
    // Requires 8 pixels of slack, so the text keeps room at both edges.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) < label->width() - 8);
}

void OrluneTest::confirmEndsTheLoopWithZero()
{
    Orlune o;
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    // The zero timer makes the click happen inside exec. The guard ends the loop with 99 after 10
    // s, so a button that does not quit fails the compare instead of hanging the test.
    QTimer::singleShot(0, &o, [&] { QTest::mouseClick(o.findChild<QToolButton *>("confrim"), Qt::LeftButton); });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
}

void OrluneTest::closingTheWindowEndsTheLoop()
{
    // Closing the only window ends the loop only while quitOnLastWindowClosed holds, so that is
    // checked first.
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
    // Still running after 500 ms means the program does not end on its own. SIGTERM must then end
    // it within 5 s.
    QVERIFY(!p.waitForFinished(500));
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(5000));
}

// Qt writes to a standard error whose reader has gone (here: every plugin it
// looks at): the program goes on, and SIGTERM ends it as a clean quit.
void OrluneTest::aStandardErrorNobodyReadsEndsNothing()
{
    const QByteArray program = qgetenv("SUITE_BIN_DIR") + "/Orlune";
    int ends[2];
    // The read end is closed at once, so every write to the child's standard error meets a pipe
    // without a reader. O_CLOEXEC keeps the test's descriptors out of the program, and dup2 clears
    // that flag on descriptor 2.
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL); // as a program starts from a shell
        // The results 120 and 121 tell a failed redirection apart from a failed exec.
        if (::dup2(ends[1], STDERR_FILENO) < 0)
            _exit(120);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QT_DEBUG_PLUGINS", "1", 1);
        ::execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
        _exit(121);
    }
    ::close(ends[1]);
    // Up once the program (not the fork of this test) has loaded its platform
    // plug-in: Qt has written its lines by then.
    int status = 0;
    bool ended = false;
    // Polls until the child has ended or its /proc maps show both the program and the offscreen
    // platform plugin mapped. Before exec, the maps still show the test binary instead.
    const bool up = suite::SpinUntil([&] {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        QFile maps(QStringLiteral("/proc/%1/maps").arg(child));
        if (ended || !maps.open(QIODevice::ReadOnly))
            return ended;
        const QByteArray mapped = maps.readAll();
        return mapped.contains(program) && mapped.contains("libqoffscreen");
    });
    // A child still running is sent SIGTERM and reaped; one that ended on its own already has its
    // status.
    if (!ended) {
        ::kill(child, SIGTERM);
        QVERIFY(suite::WaitForChild(child, &status));
    }
    QVERIFY(up);
    // Only a normal exit with 0 passes. A death by SIGPIPE or any other signal is reported with
    // its number.
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
             qPrintable(WIFSIGNALED(status) ? QStringLiteral("ended by signal %1").arg(WTERMSIG(status))
                                            : QStringLiteral("result %1").arg(WEXITSTATUS(status))));
}

QTEST_MAIN(OrluneTest)
#include "orlune_tests.moc"

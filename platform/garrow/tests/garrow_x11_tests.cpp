// Tips over a program window that another program's window holds, as a host
// embeds the video program: on a real X server. The host reparents it and
// moves its own window; the program gets no move of its own.
#include "garrow/GarrowInterface.h"
#include "garrow/GarrowTestHooks.h"
#include "suite/testing/ForeignXHost.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

struct Destroy {
    void operator()(GarrowInterface *tip) const { GarrowInterface::DestroyGarrowInterface(tip); }
};
using TipPtr = std::unique_ptr<GarrowInterface, Destroy>;
using suite::ForeignXHost;

} // namespace

class GarrowX11Tests : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        GarrowInterface::SetTipWindow(nullptr);
        garrow_test::ExpireVisibleTips();
        garrow_test::ClearTipHistory();
    }

    // Embedded, then carried along by its host: each tip stands over the
    // program's window where it is on the screen at that moment.
    void TipStandsOverAWindowItsHostMoved()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ForeignXHost host(QRect(100, 80, 900, 700));
        QVERIFY(host.IsValid());
        QWidget program;
        program.setWindowFlags(Qt::FramelessWindowHint);
        program.setGeometry(0, 0, 500, 360);
        program.show();
        QVERIFY(QTest::qWaitForWindowExposed(&program));
        GarrowInterface::SetTipWindow(&program, 0);
        TipPtr tip = NewTip();
        const QPoint centre = program.rect().center();
        auto shownAt = [&tip](const char *text) {
            tip->ShowTip(6, "", "", text, 2000);
            const auto shown = garrow_test::VisibleTips();
            return shown.size() == 1 ? shown[0].geometry.center() : QPoint(-1, -1);
        };

        host.Embed(program.winId(), QPoint(40, 30));
        QTRY_COMPARE(host.OriginOf(program.winId()), QPoint(140, 110));
        QCOMPARE(shownAt("embedded"), QPoint(140, 110) + centre);

        host.MoveTo(QPoint(520, 400));
        QTRY_COMPARE(host.OriginOf(program.winId()), QPoint(560, 430));
        QCOMPARE(shownAt("carried along"), QPoint(560, 430) + centre);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY(((QPoint(560, 430) + centre) - screenCentre).manhattanLength() > 40);
    }

private:
    static TipPtr NewTip() { return TipPtr(GarrowInterface::GetGarrowInterface()); }
};

QTEST_MAIN(GarrowX11Tests)
#include "garrow_x11_tests.moc"

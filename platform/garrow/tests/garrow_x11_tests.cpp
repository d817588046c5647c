// Tips over a program window that another program's window holds, as a host
// embeds the video program: on a real X server. The host reparents it and
// moves its own window; the program gets no move of its own.
#include "garrow/GarrowInterface.h"
#include "garrow/GarrowTestHooks.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct Destroy {
    void operator()(GarrowInterface *tip) const { GarrowInterface::DestroyGarrowInterface(tip); }
};
using TipPtr = std::unique_ptr<GarrowInterface, Destroy>;

// The host's side: a connection and a window of its own on the same server.
class ForeignHost {
public:
    ForeignHost(const QRect &geometry)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, int16_t(geometry.x()),
                          int16_t(geometry.y()), uint16_t(geometry.width()), uint16_t(geometry.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~ForeignHost()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    ForeignHost(const ForeignHost &) = delete;
    ForeignHost &operator=(const ForeignHost &) = delete;

    bool IsValid() const { return m_window != 0; }
    void Embed(WId child, const QPoint &at)
    {
        xcb_reparent_window(m_connection, xcb_window_t(child), m_window, int16_t(at.x()), int16_t(at.y()));
        xcb_flush(m_connection);
    }
    void MoveTo(const QPoint &at)
    {
        const uint32_t values[] = {uint32_t(at.x()), uint32_t(at.y())};
        xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(m_connection);
    }
    // Where the server has `window`'s origin on the screen now.
    QPoint OriginOf(WId window) const
    {
        auto cookie = xcb_translate_coordinates(m_connection, xcb_window_t(window), m_root, 0, 0);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(m_connection, cookie, nullptr), &std::free);
        return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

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
        ForeignHost host(QRect(100, 80, 900, 700));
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

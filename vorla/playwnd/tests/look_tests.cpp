// How the play window's strips and bars look inside the main window, whose
// sheet gives every widget a black background: no picture may be missing,
// and the talk strip is one band, not empty black squares over the video.
#include "CInstantToolBar.h"
#include "CPtz.h"
#include "CSinglePlayWnd.h"
#include "CSubToolBar.h"
#include "PlaywndTestEnv.h"
#include "TalkTipWid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const char kMainWindowSheet[] = "QWidget { background-color: rgb(0, 0, 0); font-family: \"MicrosoftYaHei\"; "
                                "font-size: 12px; color: #FFFFFF; }";

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void Record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression missing(
        QStringLiteral("Cannot open file|Cannot read|Could not (load|open|parse)|not found|Unable to (open|load)"),
        QRegularExpression::CaseInsensitiveOption);
    if (type != QtDebugMsg && type != QtInfoMsg && missing.match(message).hasMatch())
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}

QString Describe(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
}

// Pictures that a widget asks for and cannot have: a sheet's url() that does
// not load (Qt draws nothing then, and says nothing), a button icon without
// pixels, a label's null pixmap.
QStringList MissingPictures(const QWidget *widget)
{
    static const QRegularExpression url(QStringLiteral("url\\(\\s*\"?([^\")]+)\"?\\s*\\)"));
    QStringList missing;
    auto it = url.globalMatch(widget->styleSheet());
    while (it.hasNext()) {
        const QString path = it.next().captured(1).trimmed();
        if (QPixmap(path).isNull())
            missing << Describe(widget) + QStringLiteral(": ") + path;
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (!button->icon().isNull() && button->icon().pixmap(button->iconSize()).isNull())
            missing << Describe(widget) + QStringLiteral(": its icon");
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        // Only the pointer form tells a pixmap that failed to load from none.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QPixmap *pixmap = label->pixmap();
        QT_WARNING_POP
        if (pixmap && pixmap->isNull())
            missing << Describe(widget) + QStringLiteral(": its pixmap");
        if (label->movie() && !label->movie()->isValid())
            missing << Describe(widget) + QStringLiteral(": its movie ") + label->movie()->fileName();
    }
    return missing;
}

// A picture in place of the video, in a colour no bar uses.
const QRgb kPicture = qRgb(255, 0, 255);

class Picture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(kPicture)); }
};

// The strip as it shows over the picture.
QImage OverPicture(QWidget *strip)
{
    QWidget *parent = strip->parentWidget();
    Picture picture(parent);
    picture.setGeometry(strip->geometry());
    picture.show();
    strip->raise();
    return parent->grab(strip->geometry()).toImage();
}

class PlayWindowLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_previous = qInstallMessageHandler(&Record); }
    static void TearDownTestSuite() { qInstallMessageHandler(g_previous); }

    void SetUp() override
    {
        g_warnings.clear();
        host.setStyleSheet(QLatin1String(kMainWindowSheet));
        host.resize(640, 400);
        wnd = new CSinglePlayWnd(&host, 0);
        wnd->setGeometry(0, 0, 640, 400);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        wnd->SetShowText(QString(), true);
        wnd->SetTitle(QStringLiteral("前门 通道3"), QStringLiteral("播放中"));
        wnd->SetToolMode(0);
        wnd->ShowTopBar(true, 0);
        wnd->ShowBottomBar(true);
        wnd->ShowTalkStrip(true);
        QApplication::processEvents();
    }

    QWidget host;
    CSinglePlayWnd *wnd = nullptr;
};

TEST_F(PlayWindowLook, TalkStripIsOneBandOverThePicture)
{
    TalkTipWid *strip = wnd->TalkStrip();
    ASSERT_TRUE(strip->isVisible());
    auto *point = strip->findChild<QLabel *>(QStringLiteral("lab_point"));
    auto *info = strip->findChild<QLabel *>(QStringLiteral("lab_talk_info"));
    ASSERT_TRUE(point && info);

    // Talk started, no mode change yet: both labels are empty, and must not
    // stand out of the band (as black squares) where the picture shows.
    const QImage shot = OverPicture(strip);
    const QRgb band = shot.pixel(2, strip->height() / 2); // the left margin
    EXPECT_LT(qGray(band), qGray(kPicture) / 2) << "the band lets the picture through";
    for (QLabel *label : {point, info}) {
        ASSERT_TRUE(label->text().isEmpty());
        const QPoint centre = label->geometry().center();
        EXPECT_EQ(shot.pixel(centre), band) << label->objectName().toStdString();
    }
    for (const char *name : {"tBtn_talk_Switch", "tBtn_talk_Exit"}) {
        const QPoint inside = strip->findChild<QWidget *>(QLatin1String(name))->geometry().topLeft() + QPoint(3, 3);
        EXPECT_EQ(shot.pixel(inside), band) << name;
    }
    SaveShot(shot.scaled(shot.size() * 3), QStringLiteral("talk-strip-empty.png"));

    // Talking: the red dot and the state text show on the same band.
    wnd->SetTalkState(0, 0);
    QApplication::processEvents();
    const QImage talking = OverPicture(strip);
    bool red = false;
    for (int y = 0; y < talking.height() && !red; ++y)
        for (int x = point->x(); x < point->geometry().right() && !red; ++x)
            red = qRed(talking.pixel(x, y)) > 150 && qGreen(talking.pixel(x, y)) < 100;
    EXPECT_TRUE(red) << "no red dot";
    EXPECT_EQ(talking.pixel(2, strip->height() / 2), band);
    SaveShot(talking.scaled(talking.size() * 3), QStringLiteral("talk-strip.png"));
    Picture picture(wnd);
    picture.setGeometry(wnd->rect().adjusted(2, 2, -2, -2));
    picture.show();
    picture.stackUnder(wnd->TopBar());
    SaveShot(host.grab().toImage(), QStringLiteral("talk-window.png"));
}

TEST_F(PlayWindowLook, NoPictureOfTheStripsBarsAndPopupsIsMissing)
{
    wnd->SetTalkState(1, 2);
    wnd->SubToolBar()->SetVolumeState(true, 50);
    wnd->SubToolBar()->SetRecordChecked(true);
    wnd->SubToolBar()->SetTalkChecked(true);
    wnd->SubToolBar()->SetFisheyeChecked(true);
    QApplication::processEvents();
    (void)host.grab();

    // The whole window, hidden parts included, and the bar's own pop-ups,
    // which are windows of their own.
    QStringList missing;
    for (QWidget *widget : QApplication::allWidgets())
        missing << MissingPictures(widget);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
}

// The bottom bars over the picture: each paints its own background, and no
// part of it is a black box from the main window's sheet.
TEST_F(PlayWindowLook, BottomBarsCoverThePictureWithTheirOwnBackground)
{
    wnd->InstantBar()->setGeometry(wnd->SubToolBar()->geometry());
    // The sub tool bar is see-through left of its buttons.
    const struct {
        QWidget *bar;
        bool whole;
    } bars[] = {{wnd->SubToolBar(), false}, {wnd->InstantBar(), true}};
    for (const auto &[bar, whole] : bars) {
        wnd->SubToolBar()->setVisible(bar == wnd->SubToolBar());
        wnd->InstantBar()->setVisible(bar == wnd->InstantBar());
        const QImage shot = OverPicture(bar);
        int through = 0, black = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                through += shot.pixel(x, y) == kPicture ? 1 : 0;
                black += shot.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
            }
        }
        const std::string name = bar->metaObject()->className();
        if (whole) {
            EXPECT_EQ(through, 0) << name;
        }
        EXPECT_EQ(black, 0) << name;
        SaveShot(shot.scaled(shot.size() * 2), QString::fromStdString(name) + QStringLiteral(".png"));
    }
}

// What a button shows on its own background: the pixels that stand out.
struct Ink {
    QRect bounds;
    QColor strongest;
};

// As the user sees it: grabbed from its window, clipped by its parents.
QImage Shown(QWidget *widget)
{
    QWidget *window = widget->window();
    return window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
}

Ink InkOf(QWidget *button)
{
    const QImage image = Shown(button);
    const QColor ground(image.pixel(0, 0));
    Ink ink;
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            const int distance =
                qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue());
            if (distance < 90)
                continue;
            ink.bounds |= QRect(x, y, 1, 1);
            if (distance > best) {
                best = distance;
                ink.strongest = c;
            }
        }
    }
    return ink;
}

class PtzPanelLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_previous = qInstallMessageHandler(&Record); }
    static void TearDownTestSuite() { qInstallMessageHandler(g_previous); }
    void SetUp() override
    {
        g_warnings.clear();
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    QToolButton *Button(const char *name) { return panel.findChild<QToolButton *>(QLatin1String(name)); }

    CPtz panel;
};

// The eight direction arrows share one colour, and the close button shows
// the program's close cross, not a dot.
TEST_F(PtzPanelLook, ArrowsInOneColourAndACloseCross)
{
    QStringList missing;
    for (QWidget *widget : panel.findChildren<QWidget *>())
        missing << MissingPictures(widget);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();

    const QColor first = InkOf(Button("toolButton_upleft")).strongest;
    ASSERT_TRUE(first.isValid());
    for (const char *name : {"toolButton_up", "toolButton_upright", "toolButton_left", "toolButton_right",
                             "toolButton_downleft", "toolButton_down", "toolButton_downright"}) {
        SCOPED_TRACE(name);
        const QColor c = InkOf(Button(name)).strongest;
        ASSERT_TRUE(c.isValid());
        EXPECT_LE(qAbs(c.red() - first.red()) + qAbs(c.green() - first.green()) + qAbs(c.blue() - first.blue()), 12)
            << c.name().toStdString() << " against " << first.name().toStdString();
    }

    QToolButton *close = Button("tBtn_close");
    ASSERT_TRUE(close);
    for (QWidget *w = close; w != &panel; w = w->parentWidget()) {
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
            << w->objectName().toStdString() << " runs out of " << w->parentWidget()->objectName().toStdString();
    }
    const QRect cross = InkOf(close).bounds;
    EXPECT_GE(cross.width(), 8);
    EXPECT_GE(cross.height(), 8);
    // A cross reaches the four corners of its bounds; a dot does not.
    const QImage image = Shown(close);
    const QColor ground(image.pixel(0, 0));
    for (const QPoint corner : {cross.topLeft(), cross.topRight(), cross.bottomLeft(), cross.bottomRight()}) {
        int marked = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p = corner + QPoint(dx, dy);
                if (image.rect().contains(p) && qAbs(QColor(image.pixel(p)).lightness() - ground.lightness()) > 60)
                    ++marked;
            }
        }
        EXPECT_GT(marked, 0) << corner.x() << "," << corner.y();
    }
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace

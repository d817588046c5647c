// The icon font loader with an icon style offered by the host (through a
// style plug-in, here one built into the test program). The style is made
// once per process at the loader's first use, so these checks run in a child
// of the test program that offers it; the other tests see no icon style.
#define QT_STATICPLUGIN
#include "TestSupport.h"
#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CToolButton.h"

#include <QEvent>
#include <QProxyStyle>
#include <QStylePlugin>
#include <QTextStream>
#include <QtPlugin>

#include <gtest/gtest.h>

namespace {

// Whether the plug-in offers its style (only in the child).
bool g_offerIconStyle = false;

// Counts the style changes of the widgets it watches.
class StyleChanges : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The host's icon style, for the loader's first use in the child: the
// style of each widget it gave an icon to, and how often the button's
// style changed over two SetIcon calls.
int IconStyleRoutine(const QStringList&)
{
    using namespace Pellix;
    g_offerIconStyle = true;
    CIconFontLoader& loader = CIconFontLoader::Instance();
    const QChar glyph(0xE001);
    CPushButton button;
    CToolButton tool;
    CLabel label;
    StyleChanges changes;
    button.installEventFilter(&changes);
    loader.SetIcon(&button, glyph, QStringLiteral("Close"), false);
    loader.SetIcon(&button, glyph, QStringLiteral("Close"), true);
    loader.SetIcon(&tool, glyph, QStringLiteral("Refresh"), false);
    loader.SetIcon(&label, glyph, QStringLiteral("Warning"));
    QTextStream out(stdout);
    out << "button " << button.style()->objectName() << ", style changes " << changes.count << "\n";
    out << "tool button " << (tool.style() == button.style() ? "the same style" : tool.style()->objectName()) << "\n";
    out << "label " << (label.style() == button.style() ? "the same style" : label.style()->objectName()) << "\n";
    return 0;
}
PELLIX_TEST_CHILD(icon_style, IconStyleRoutine);

TEST(CIconFontLoader, TheHostsIconStyleIsGivenOnce)
{
    QByteArray output;
    ASSERT_EQ(PellixTest::RunChild(QStringLiteral("icon_style"), {}, &output), 0) << output.toStdString();
    EXPECT_EQ(output.toStdString(), "button corvakiconfontstyle, style changes 1\n"
                                    "tool button the same style\n"
                                    "label the same style\n");
}

}  // namespace

// The host's style plug-in.
class IconStyleTestPlugin : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "IconFontStyleTest.json")
public:
    QStyle* create(const QString& key) override
    {
        if (!g_offerIconStyle || key.compare(QLatin1String(Pellix::CIconFontLoader::kStyleName), Qt::CaseInsensitive)) {
            return nullptr;
        }
        return new QProxyStyle(QStringLiteral("Fusion"));
    }
};

#include "IconFontStyleTest.moc"

Q_IMPORT_PLUGIN(IconStyleTestPlugin)

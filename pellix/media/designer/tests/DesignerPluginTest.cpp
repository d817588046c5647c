// Loads the form-designer plug-in as the designer does: by file, through the
// collection interface, and through Qt's form loader with a form using both
// widgets.
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"
#include "ui_DroppedDefaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QUiLoader>

namespace {

// Path of the built plug-in library inside the directory named by PELLIX_DESIGNER_DIR, the same
// directory the form-loader test adds to its plug-in path.
QString PluginFile()
{
    const QDir dir(qEnvironmentVariable("PELLIX_DESIGNER_DIR"));
    return dir.filePath(QStringLiteral("libPellixDesigner.so"));
}

TEST(DesignerPlugin, MetadataNamesTheCollection)
{
    QPluginLoader loader(PluginFile());
    // The IID and class name checked here are the ones the header's Q_PLUGIN_METADATA and class
    // declaration give; debug must be false.
    const QJsonObject meta = loader.metaData();
    EXPECT_EQ(meta.value("IID").toString(), "QDesignerCustomWidgetCollectionInterface");
    EXPECT_EQ(meta.value("className").toString(), "OrvakGuiPlugin");
    EXPECT_FALSE(meta.value("debug").toBool());
}

TEST(DesignerPlugin, CollectionOffersButtonThenLabel)
{
    QPluginLoader loader(PluginFile());
    // The plug-in stays loaded once loaded (the form loader keeps it): only
    // its first load in the process shows its widgets not yet initialised.
    const bool firstLoad = !loader.isLoaded();
    // instance() loads the library and creates the collection object; on failure it returns null
    // and errorString() says why, which the assertion prints.
    QObject* instance = loader.instance();
    ASSERT_NE(instance, nullptr) << qPrintable(loader.errorString());
    EXPECT_TRUE(instance->inherits("OrvakGuiPlugin"));
    // The cast by interface name succeeds only because Q_INTERFACES registered that IID.
    EXPECT_NE(instance->qt_metacast("QDesignerCustomWidgetCollectionInterface"), nullptr);
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(instance);
    ASSERT_NE(collection, nullptr);
    const auto widgets = collection->customWidgets();
    // Order follows the constructor's appends: button at index 0, label at index 1.
    ASSERT_EQ(widgets.size(), 2);
    EXPECT_EQ(widgets[0]->name(), "Pellix::CPushButton");
    EXPECT_EQ(widgets[1]->name(), "Pellix::CLabel");
    EXPECT_EQ(widgets[0]->includeFile(), "Button/PushButton.h");
    EXPECT_EQ(widgets[1]->includeFile(), "Label/Label.h");
    for (auto* widget : widgets) {
        EXPECT_EQ(widget->group(), "Gui Controls");
        EXPECT_FALSE(widget->isContainer());
        EXPECT_TRUE(widget->icon().isNull());
        EXPECT_TRUE(widget->codeTemplate().isEmpty());
    }
    // The name attribute is the object name that a widget dropped from the designer's widget box
    // starts with.
    EXPECT_EQ(widgets[1]->domXml(),
              "<ui language=\"c++\"><widget class=\"Pellix::CLabel\" name=\"pellix::CLabel\"/></ui>");

    QWidget parent;
    // The stack parent owns both created widgets and deletes them at the end of the test.
    QWidget* label = widgets[1]->createWidget(&parent);
    auto* cLabel = qobject_cast<Pellix::CLabel*>(label);
    ASSERT_NE(cLabel, nullptr);
    EXPECT_EQ(cLabel->text(), "TextLabel");
    EXPECT_EQ(cLabel->parentWidget(), &parent);
    auto* button = qobject_cast<Pellix::CPushButton*>(widgets[0]->createWidget(&parent));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "PushButton");

    if (firstLoad) {
        EXPECT_FALSE(widgets[1]->isInitialized());
    }
    // Calling initialize twice checks that a repeated call is accepted and leaves the widget
    // initialised.
    widgets[1]->initialize(nullptr);
    widgets[1]->initialize(nullptr);
    EXPECT_TRUE(widgets[1]->isInitialized());
}

TEST(DesignerPlugin, FormLoaderBuildsAFormWithBothWidgets)
{
    QUiLoader loader;
    // Without this path the loader does not see the plug-in, so availableWidgets would lack the
    // custom class.
    loader.addPluginPath(qEnvironmentVariable("PELLIX_DESIGNER_DIR"));
    EXPECT_TRUE(loader.availableWidgets().contains("Pellix::CLabel"));
    QFile form(QStringLiteral(PELLIX_DESIGNER_FORM));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    // load() returns a widget with no parent, so the test owns and frees it.
    std::unique_ptr<QWidget> widget(loader.load(&form));
    ASSERT_NE(widget, nullptr) << qPrintable(loader.errorString());
    // Found by the object names the form file gives them.
    auto* label = widget->findChild<Pellix::CLabel*>("cLabel");
    auto* button = widget->findChild<Pellix::CPushButton*>("cPushButton");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(label->text(), "Channel");
    EXPECT_EQ(button->text(), "Play");
}

TEST(DesignerPlugin, GeneratedCodeOfDefaultNamesCompilesAndRuns)
{
    QWidget form;
    Ui::DroppedDefaults ui;
    // setupUi from the uic-generated header builds the widgets directly, without loading the
    // plug-in.
    ui.setupUi(&form);
    EXPECT_EQ(ui.pellix__CLabel->text(), "Channel");
    EXPECT_EQ(ui.pellix__CPushButton->objectName(), "pellix__CPushButton");
}

}  // namespace

int main(int argc, char** argv)
{
    // QApplication has to exist before any test creates a widget.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

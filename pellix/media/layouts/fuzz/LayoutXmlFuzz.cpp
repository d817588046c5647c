// Fuzz target: the window-layout XML readers over arbitrary files. The input
// goes to the document walker as text, to the layout manager as a layout
// file and a custom layout text, and to the layout editor as its file.
#include "pellix/media/layouts/CConfigurableLayoutWidget.h"
#include "pellix/media/layouts/CGenericDS.h"
#include "pellix/media/layouts/CLayoutElementConfig.h"
#include "pellix/media/layouts/CWidgetLayoutMgr.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QApplication& App()
{
    // The arguments are static because QApplication keeps references to argc and argv; the single
    // app is built once and shared by every run.
    static int argc = 1;
    static char name[] = "pellix_layout_fuzz";
    static char* argv[] = {name, nullptr};
    // Chooses the offscreen platform unless one is set, so runs need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Cell warnings would flood the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QApplication app(argc, argv);
    return app;
}

void WalkDocument(const QString& text)
{
    Pellix::CGenericDS document;
    document.PhaseXml(text);
    const int count = document.GetChildrenCount();
    for (int i = 0; i < count && i < 64; ++i) {
        Pellix::CGenericDS child = document.GetChild(i);
        child.GetChildByName(QStringLiteral("Name")).GetValue();
        child.GetChildByName(QStringLiteral("ElementItems")).GetChild(0).GetAttribute(QStringLiteral("row"), QString());
    }
    document.GetXml();
}

void RunManager(const QString& path, const QString& text)
{
    using Pellix::struSplitTypeData;
    // The four widgets are children of container and are destroyed with it.
    QWidget container;
    QList<QWidget*> widgets;
    for (int i = 0; i < 4; ++i) {
        widgets.append(new QWidget(&container));
    }
    Pellix::CWidgetLayoutMgr manager;
    // GetSuitableLayoutType runs before Init, on an empty table, so it yields type 0 here.
    manager.Init(path, &container, widgets, manager.GetSuitableLayoutType(4, 64));
    const struSplitTypeData::SplitType type = manager.GetSuitableLayoutType(1, 64);
    manager.ReDisplay(type, QString());
    manager.ShowMaximized(0);
    manager.ShowNormal();
    manager.GetWidget(widgets[0], Pellix::CWidgetLayoutMgr::Down);
    // 201 is the first custom type, so the input text itself becomes that type's layout.
    manager.ReDisplay(struSplitTypeData::SplitType(201), text);
    manager.SwitchDisplay(0, 3);
    Pellix::CLayoutElementConfig single;
    manager.GetSingleLayoutElementByXml(single, text);
    // Reports, without stopping, only when the invariants fail and the current type has no loaded
    // layout.
    if (!manager.CheckInvariants().isEmpty() && manager.GetWndCountByType(manager.GetSplitType()) == 0) {
        std::fprintf(stderr, "manager: %s\n", qPrintable(manager.CheckInvariants()));
    }
}

void RunEditor(const QString& path)
{
    Pellix::CConfigurableLayoutWidget editor;
    editor.resize(302, 302);
    if (!editor.Init(path)) {
        return;
    }
    QVector<Pellix::LayoutConfigStruct> configs;
    editor.GetLayoutConfigs(configs);
    for (int i = 0; i < configs.size() && i < 8; ++i) {
        editor.LoadLayoutElementConfig(configs[i].type);
        // One row more than the loaded layout, then MoveBack undoes the last merge.
        editor.SetParam(editor.GetRowCount() + 1, editor.GetColumnCount());
        editor.MoveBack();
        const QString fault = editor.CheckInvariants();
        if (!fault.isEmpty()) {
            std::fprintf(stderr, "editor: %s\n", qPrintable(fault));
            std::abort();
        }
    }
    editor.Save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    App();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString text = QString::fromUtf8(bytes);
    WalkDocument(text);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 0;
    }
    file.write(bytes);
    file.close();
    RunManager(path, text);
    RunEditor(path);
    return 0;
}

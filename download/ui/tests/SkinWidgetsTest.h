/*
 * Qt Test class whose private slots qExec runs as tests; selectionWidgetBuild_data supplies
 * selectionWidgetBuild's rows.
 */
#pragma once

#include <QObject>

class SkinWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void selectionWidgetBuild_data();
    void selectionWidgetBuild();
    void selectionWidgetSetSelected();
    void boxKeysAndDeactivation();
    void titleWidgetDragAndDoubleClick();
    void windowFlags();
    void skinHelperIsWhite();
};

// Asking the user for a folder. The default opens a modal, directories-only
// file dialog in detail view; tests put their own answer in its place.
// GUI thread.
#pragma once

#include <QString>

class QWidget;

class CFolderChooser {
public:
    virtual ~CFolderChooser() = default;

    // The chosen folder, or empty when the user cancelled.
    virtual QString ChooseFolder(QWidget *parent, const QString &title, const QString &startFolder);
};

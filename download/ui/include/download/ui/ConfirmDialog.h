// The download program's one message box: frameless, shadowed and
// non-modal, in question mode (confirm and cancel) or information mode (a
// close button). The window keeps one instance and reuses it: each
// ShowConfirm stores a caller type and data, handed back when the user
// answers through sigOk or sigCancel. GUI thread only.
#pragma once

#include "ui_ConfirmDialog.h"

#include <QDialog>
#include <QString>

#include <string>

struct CONFIRM_INFO {
    QString strText;
    int nType = 0;       // caller-defined; 0 to 5 show the dialog
    std::string strData; // returned by GetData
    bool bQuestion = true;
};

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    // Confirmation types of the download window.
    enum Type { TypeNotice = 0, TypeDeleteTask, TypeClearUnfinished, TypeClearFinished, TypeClearAll, TypeExit };

    explicit ConfirmDialog(QWidget *parent = nullptr);

    // Stores text, mode, type and data; shows the dialog (non-modal) for
    // types 0 to 5 only. Returns -1.
    int ShowConfirm(CONFIRM_INFO info);
    int GetType() const { return m_nType; }
    std::string GetData() const { return m_strData; }

    // The form, for the window's tests and styling.
    const Ui_ConfirmDialog &Form() const { return ui; }

signals:
    void sigOk();
    void sigCancel();

public slots:
    void OnOK();
    void OnCanel();

private:
    void SetQuestionMode(bool question);

    Ui_ConfirmDialog ui;
    int m_nType = 0;
    std::string m_strData;
};

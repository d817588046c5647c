// A modal question or notice: an icon and a text over confirm and cancel.
// Confirm accepts, cancel and close reject, so exec() answers which was
// clicked.
#pragma once

#include "brantel/CBaseDialogWithBottom.h"

class QLabel;

namespace Brantel {

class CModalTipDialog : public CBaseDialogWithBottom {
    Q_OBJECT
public:
    // What the dialog asks: a notice has only the confirm button.
    enum DialogModel { ModelInfo = 1, ModelWarning = 2, ModelQuestion = 3 };

    explicit CModalTipDialog(QWidget *parent = nullptr);

    void setContentText(const QString &text);
    QString ContentText() const;
    // Unknown values read as ModelQuestion.
    void setDialogModel(int model);
    int DialogModelValue() const { return m_model; }

private:
    QLabel *m_pIconLabel;
    QLabel *m_pContentLabel;
    int m_model = ModelQuestion;
};

} // namespace Brantel

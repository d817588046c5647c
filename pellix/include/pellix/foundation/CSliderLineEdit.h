/*
 * Declares a frame whose slider and line edit sit in a private Ui struct, owned by m_pUi and freed
 * together with the frame.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QFrame>
#include <QScopedPointer>

namespace Pellix {

class CIntValidator;
class CLineEdit;
class CSlider;

// A horizontal slider beside a 35-pixel number field, kept in step both ways.
class PELLIX_EXPORT CSliderLineEdit : public QFrame {
    Q_OBJECT
public:
    explicit CSliderLineEdit(QWidget* parent = nullptr);
    ~CSliderLineEdit() override;

    void SetMinimum(int minimum);
    void SetMaximum(int maximum);
    void SetRange(int minimum, int maximum);
    int Minimum() const;
    int Maximum() const;
    void SetEditEnable(bool enable);

    CSlider* Slider() const;
    CLineEdit* LineEdit() const;

public Q_SLOTS:
    void OnSliderValueChanged(int iValue);
    void OnTextEditChanged(const QString& text);

private:
    struct Ui;
    // Ui is incomplete in this header, so the destructor is declared out of line, where
    // QScopedPointer can delete the complete type.
    QScopedPointer<Ui> m_pUi;
    CIntValidator* m_pValidator = nullptr;
};

}  // namespace Pellix

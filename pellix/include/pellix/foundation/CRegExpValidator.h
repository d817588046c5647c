#pragma once

#include "pellix/PellixExport.h"

#include <QRegExpValidator>

class QTextCodec;

namespace Pellix {

// Limits input by its length in bytes of a text codec and removes forbidden
// content. With the pattern ".*" only the byte limit applies; any other
// pattern describes what the input must not contain.
class PELLIX_EXPORT CRegExpValidator : public QRegExpValidator {
    Q_OBJECT
public:
    explicit CRegExpValidator(int iMaxByteLength, QObject* parent = nullptr);
    explicit CRegExpValidator(const QRegExp& exp, QObject* parent = nullptr);
    CRegExpValidator(int iMaxByteLength, const QRegExp& exp, QObject* parent = nullptr);
    ~CRegExpValidator() override;

    // Null: use the GUI text codec current at each check.
    void SetTextCodec(QTextCodec* codec);

    State validate(QString& input, int& pos) const override;

private:
    void InitValidator();
    int ByteLength(const QString& text) const;

    int m_iMaxByteLength = -1;
    QTextCodec* m_pTextCodec = nullptr;
};

// Strict integer validator: a value outside the range is never Intermediate.
class PELLIX_EXPORT CIntValidator : public QIntValidator {
    Q_OBJECT
public:
    explicit CIntValidator(QObject* parent = nullptr);
    CIntValidator(int bottom, int top, QObject* parent = nullptr);
    ~CIntValidator() override;

    State validate(QString& input, int& pos) const override;
};

}  // namespace Pellix

#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CLineEdit.h"

#include <QRegExp>

namespace Pellix {

// Line edit that refuses forbidden (by default file-name) characters: it
// restores its last accepted text and explains why in a tool tip.
class PELLIX_EXPORT CValidateLineEdit : public CLineEdit {
    Q_OBJECT
public:
    explicit CValidateLineEdit(QWidget* parent = nullptr);
    ~CValidateLineEdit() override;

    void SetRegExp(const QRegExp& exp, const QString& tip);

    // A parenthesised alternation of the given characters, each escaped.
    static QRegExp ForbiddenCharacters(const QString& characters);

public Q_SLOTS:
    void OnTextChanged(const QString& text);

Q_SIGNALS:
    void SignalTextChanged(const QString& strText);

private:
    QRegExp m_regExp;
    QString m_strLastText;
    QString m_strTipText;
    bool m_bCustomTip = false;
};

class PELLIX_EXPORT CValidateLineEditEx : public CValidateLineEdit {
    Q_OBJECT
public:
    explicit CValidateLineEditEx(QWidget* parent = nullptr);
    ~CValidateLineEditEx() override;
};

}  // namespace Pellix

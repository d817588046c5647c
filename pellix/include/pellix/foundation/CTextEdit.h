#pragma once

#include "pellix/PellixExport.h"

#include <QTextEdit>

class QTextCodec;

namespace Pellix {

// Text edit with the toolkit's scroll bars that caps its plain text at a
// number of bytes of a text codec.
class PELLIX_EXPORT CTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CTextEdit(QWidget* parent = nullptr);
    explicit CTextEdit(const QString& text, QWidget* parent = nullptr);
    ~CTextEdit() override;

    void SetMaxTextLength(int length);

Q_SIGNALS:
    void SignalTextChanged(const QString& strText);

protected:
    // Cuts `text` to at most `maxBytes` bytes of `codec`: first to `maxBytes`
    // characters, then character by character before `pos`, and from the end
    // once nothing is left before the cursor. Never splits a surrogate pair.
    static void CutToByteLimit(QString& text, int& pos, int maxBytes, QTextCodec* codec);
    // Puts a corrected plain text back (as plain text) with the cursor at `pos`.
    void ApplyCorrectedText(const QString& text, int pos);
    bool IsCorrecting() const { return m_bCorrecting; }

private Q_SLOTS:
    void OnTextChanged();

private:
    void Init();

    int m_iMaxTextLength = -1;
    QTextCodec* m_pTextCodec = nullptr;
    bool m_bCorrecting = false;
};

// CTextEdit that also refuses file-name characters typed at the end.
class PELLIX_EXPORT CValidateTextEdit : public CTextEdit {
    Q_OBJECT
public:
    explicit CValidateTextEdit(QWidget* parent = nullptr);
    ~CValidateTextEdit() override;

    void SetMaxTextLength(int length);

public Q_SLOTS:
    void OnTextChanged();

private:
    int m_iMaxTextLength = -1;
    QTextCodec* m_pTextCodec = nullptr;
};

}  // namespace Pellix

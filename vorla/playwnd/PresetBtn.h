// One line of the PTZ panel's preset list: a one-line edit that shows a
// preset's name, keeps a copy of the preset and carries the keep-watch mark
// at its trailing end. It decides nothing: presses, double clicks, focus
// loss, the pointer and the mark's clicks go out as signals and the panel
// styles the entry and switches it between read-only and editable.
// GUI thread only.
#pragma once

#include "stPresetInfo.h"

#include <QLineEdit>

#include <string>

class QToolButton;

class PresetBtn : public QLineEdit {
    Q_OBJECT
public:
    // Event codes of btnPresss, btndbClick and btnFocusOut.
    enum EventCode { kPress = 1, kDoubleClick = 2, kFocusOut = 3 };

    explicit PresetBtn(QWidget *parent = nullptr);

    void setPresetInfo(const stPresetInfo &info);
    stPresetInfo getPresetInfo() const;
    void showKeepwatch(bool show);
    // For the panel's tests and screenshots.
    QToolButton *keepwatchButton() const { return m_keepwatch; }

signals:
    void btnPresss(int type, std::string btnText);
    void btnFocusOut(int type);
    void btndbClick(int type, std::string btnText);
    void sigSetWatch();
    void sigEnter();
    void sigLeave();

public slots:
    void setKeepwatch();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void initKeepwatchButton();
    std::string LocalText() const;

    stPresetInfo m_preset;
    QToolButton *m_keepwatch = nullptr;
};

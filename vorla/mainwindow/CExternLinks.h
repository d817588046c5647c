// The notice that fisheye playback could not start for want of the 3D
// graphics runtime, with a link to its download page (opened in the
// desktop's browser). A frameless top-level window made once, hidden; each
// failure shows it again, its close button only hides it.
//
// The link's address is the setting [Link] GraphicsRuntimeUrl; without
// it the notice shows no link at all rather than an address of no use.
//
// Thread contract: GUI thread only.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

class CExternLinks : public QWidget {
    Q_OBJECT

public:
    CExternLinks();

    // The address the link shows and opens; empty when none is set.
    static QString LinkAddress();

    QLabel *MessageLabel() const { return m_label; }
    QLabel *LinkLabel() const { return m_label2; }
    QToolButton *CloseButton() const { return m_close; }

private:
    void SetupForm();

    QLabel *m_label = nullptr;
    QLabel *m_label2 = nullptr;
    QToolButton *m_close = nullptr;
};

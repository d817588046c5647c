// The rows of the settings dialog, one under the other.
// Thread contract: GUI thread only.
#pragma once

#include <QWidget>

class QVBoxLayout;

class CDownloadConfigContentWidget : public QWidget {
    Q_OBJECT
public:
    explicit CDownloadConfigContentWidget(QWidget *parent = nullptr);

    void AddWidget(QWidget *widget);

private:
    QVBoxLayout *m_pLayout;
};

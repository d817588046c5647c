// A widget that owns one layout of the given kind and deletes it with
// itself: a row of the settings dialog is a CLayoutWidget<QHBoxLayout>.
// Thread contract: GUI thread only.
#pragma once

#include <QWidget>

template <class Layout> class CLayoutWidget : public QWidget {
public:
    explicit CLayoutWidget(QWidget *parent = nullptr) : QWidget(parent), m_pLayout(new Layout(this)) {}

    Layout *GetLayout() const { return m_pLayout; }

private:
    Layout *m_pLayout; // owned through the widget, as its layout
};

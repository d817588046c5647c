#pragma once

#include "pellix/PellixExport.h"

#include <QListView>

class QPropertyAnimation;
class QStandardItemModel;
class QTimer;

namespace Pellix {

// Vertical navigation strip: a 48-pixel column of icons that widens, after
// the pointer rested on it for 400 ms, with a 300 ms animation to show the
// entries' texts, and narrows again when the pointer leaves. GUI thread only.
class PELLIX_EXPORT CTabListView : public QListView {
    Q_OBJECT
public:
    // Data roles of an entry.
    enum Role { TextRole = Qt::UserRole + 1, NormalIconRole = Qt::UserRole + 2, SelectedIconRole = Qt::UserRole + 3 };
    static constexpr int kNarrowWidth = 48;
    static constexpr int kHoverDelayMs = 400;
    static constexpr int kAnimationMs = 300;

    explicit CTabListView(QWidget* parent = nullptr);
    ~CTabListView() override;

    void SetStableHeight(int height);
    void AddTab(const QString& normalIcon, const QString& selectedIcon, const QString& text);
    void InsertTab(const QString& normalIcon, const QString& selectedIcon, const QString& text, int row);
    void SetCurrentTab(int row);
    void RemoveTab(const QString& text);

    int ExpandedWidth() const { return m_iExpandedWidth; }
    QStandardItemModel* Model() const { return m_pModel; }
    // The hover timer and the animation, so tests can drive them.
    QTimer* HoverTimer() const { return m_pHoverTimer; }
    QPropertyAnimation* Animation() const { return m_pAnimation; }
    // Runs the hover timer's step now when the timer is pending (tests).
    void FireHoverTimerForTest();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void StartWidening();
    void UpdateExpandedWidth(const QString& text);

    QPropertyAnimation* m_pAnimation;
    QStandardItemModel* m_pModel;
    int m_iExpandedWidth = 230;
    QTimer* m_pHoverTimer;
};

}  // namespace Pellix

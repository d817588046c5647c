/*
 * Lays out a left group, a centre group and the first widget of a right group in one horizontal
 * row, and moves whatever does not fit into a frameless pop-up panel opened by a "More" button.
 * AddWidgets and AddExtraWidgets only fill the lists. LayoutAll runs on each width change and on
 * SetLeftGroupShown: DetachPlaced empties the row and panel rows, GetTurningIndex refills the row
 * until the width runs out, and AppendToPopupRow takes the rest. Left overflow fills the panel's
 * lower row and puts the whole centre group in the upper row, while centre overflow uses the upper
 * row alone. ShowExtendWnd places the panel beside More, and an event filter closes it.
 */
#include "pellix/media/playwnd/CPlayWndToolBar.h"

#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CToolButton.h"
#include "pellix/foundation/Utility.h"

#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWindow>

namespace Pellix {

namespace {

// Icon-font code point that CIconFontLoader draws on the More button.
const QChar kMoreGlyph(0xE6AC);
const int kMoreButtonSize = 24;
// Width kept free at the row's left and the start width of a pop-up row.
const int kRowReserve = 18;
// Set again as the bar's minimum height on every layout pass.
const int kMinimumBarHeight = 26;
// Pop-up height when only the upper panel row is in use; kTwoRowHeight applies once the lower row
// holds anything.
const int kOneRowHeight = 31;
const int kTwoRowHeight = 57;
// Added to a centre index in the turning index: values from 100 up name a centre widget, smaller
// ones a left widget, and -1 means nothing overflows.
const int kCenterBase = 100;

}  // namespace

// The bar's widgets, built as the designer form would build them.
struct CPlayWndToolBarUi {
    // Grid with the button frame in row 0; row 1 holds the panel frame only until the constructor
    // moves it into the pop-up.
    QGridLayout* gridLayout = nullptr;
    QFrame* m_pFrameToolBtns = nullptr;
    QVBoxLayout* m_pToolBarLayout = nullptr;
    QHBoxLayout* hlayoutToolBtns = nullptr;
    // Spacer with a preferred width of 3000. GetTurningIndex reinserts it after the last placed
    // left widget, so it pushes the centre group toward the right end of the row.
    QSpacerItem* rowStretch = nullptr;
    CToolButton* m_pBtnExtend = nullptr;
    // Panel content: an upper and a lower row frame stacked vertically. Its maximum width of 300
    // also caps the pop-up width that LayoutAll sets.
    QFrame* m_pFrameExtend = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* m_pFrameExtendTop = nullptr;
    QHBoxLayout* hlayoutExtendTop = nullptr;
    // Trailing spacers that AppendToPopupRow keeps at the end of each panel row, so that row's
    // widgets pack to the left.
    QSpacerItem* topStretch = nullptr;
    QFrame* m_pFrameExtendBottom = nullptr;
    QHBoxLayout* hlayoutExtendBottom = nullptr;
    QSpacerItem* bottomStretch = nullptr;

    // The object names set here matter, because the tests look up the row and the frames by name.
    void setupUi(QFrame* bar)
    {
        if (bar->objectName().isEmpty()) {
            bar->setObjectName(QStringLiteral("CPlayWndToolBarUi"));
        }
        bar->resize(503, 145);
        bar->setWindowTitle(QStringLiteral("Form"));
        bar->setAutoFillBackground(true);
        gridLayout = new QGridLayout(bar);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);
        m_pFrameToolBtns = Named<QFrame>(new QFrame(bar), "m_pFrameToolBtns");
        m_pFrameToolBtns->setMinimumSize(0, 0);
        m_pFrameToolBtns->setMaximumSize(QWIDGETSIZE_MAX, 60);
        m_pFrameToolBtns->setMouseTracking(true);
        m_pToolBarLayout = new QVBoxLayout(m_pFrameToolBtns);
        m_pToolBarLayout->setObjectName(QStringLiteral("m_pToolBarLayout"));
        m_pToolBarLayout->setSpacing(0);
        // -1 keeps the style's default right margin; SetToolBarContentsMargins can later replace
        // all four values.
        m_pToolBarLayout->setContentsMargins(9, 2, -1, 2);
        hlayoutToolBtns = new QHBoxLayout();
        hlayoutToolBtns->setObjectName(QStringLiteral("hlayoutToolBtns"));
        hlayoutToolBtns->setSpacing(2);
        rowStretch = new QSpacerItem(3000, 11, QSizePolicy::Preferred, QSizePolicy::Minimum);
        hlayoutToolBtns->addItem(rowStretch);
        m_pBtnExtend = Named<CToolButton>(new CToolButton(m_pFrameToolBtns), "m_pBtnExtend");
        hlayoutToolBtns->addWidget(m_pBtnExtend);
        m_pToolBarLayout->addLayout(hlayoutToolBtns);
        gridLayout->addWidget(m_pFrameToolBtns, 0, 0);

        m_pFrameExtend = Named<QFrame>(new QFrame(bar), "m_pFrameExtend");
        m_pFrameExtend->setMaximumSize(300, 16000000);
        verticalLayout = new QVBoxLayout(m_pFrameExtend);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        m_pFrameExtendTop = Named<QFrame>(new QFrame(m_pFrameExtend), "m_pFrameExtendTop");
        hlayoutExtendTop = new QHBoxLayout(m_pFrameExtendTop);
        hlayoutExtendTop->setObjectName(QStringLiteral("hlayoutExtendTop"));
        hlayoutExtendTop->setSpacing(1);
        hlayoutExtendTop->setContentsMargins(-1, -1, -1, 2);
        topStretch = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        hlayoutExtendTop->addItem(topStretch);
        verticalLayout->addWidget(m_pFrameExtendTop);
        m_pFrameExtendBottom = Named<QFrame>(new QFrame(m_pFrameExtend), "m_pFrameExtendBottom");
        hlayoutExtendBottom = new QHBoxLayout(m_pFrameExtendBottom);
        hlayoutExtendBottom->setObjectName(QStringLiteral("hlayoutExtendBottom"));
        hlayoutExtendBottom->setSpacing(1);
        hlayoutExtendBottom->setContentsMargins(-1, 0, -1, -1);
        bottomStretch = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        hlayoutExtendBottom->addItem(bottomStretch);
        verticalLayout->addWidget(m_pFrameExtendBottom);
        gridLayout->addWidget(m_pFrameExtend, 1, 0);
    }

    // Sets the object name and returns the same typed pointer, so a widget can be created and
    // named in one expression.
    template <typename T> static T* Named(T* widget, const char* name)
    {
        widget->setObjectName(QLatin1String(name));
        return widget;
    }
};

CPlayWndToolBar::CPlayWndToolBar(QWidget* parent) : QFrame(parent), m_pUi(new CPlayWndToolBarUi)
{
    m_pUi->setupUi(this);
    // The bar shrinks below its widgets' width: what does not fit overflows.
    m_pUi->gridLayout->setSizeConstraint(QLayout::SetNoConstraint);
    // Owned by the bar, but a separate frameless window that stays on top, so it floats over other
    // windows instead of taking space in the bar.
    m_pPopup = new QFrame(this, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The panel frame leaves the grid and becomes the pop-up's only content, at its top-left
    // corner. The pop-up has no layout, so LayoutAll sizes it by hand.
    m_pUi->gridLayout->removeWidget(m_pUi->m_pFrameExtend);
    m_pUi->m_pFrameExtend->setParent(m_pPopup);
    m_pUi->m_pFrameExtend->move(0, 0);
    m_pUi->m_pFrameExtend->show();
    // Lets eventFilter see the pop-up's focus, enter and leave events.
    m_pPopup->installEventFilter(this);
    m_pPopup->setMouseTracking(true);
    m_pUi->m_pFrameToolBtns->setMouseTracking(true);
    m_pUi->m_pBtnExtend->setFixedSize(kMoreButtonSize, kMoreButtonSize);
    CIconFontLoader::Instance().SetIcon(m_pUi->m_pBtnExtend, kMoreGlyph, tr("More"), true);
    // Stays hidden until GetTurningIndex finds an overflow.
    m_pUi->m_pBtnExtend->hide();
    connect(m_pUi->m_pBtnExtend, &CToolButton::clicked, this, &CPlayWndToolBar::ShowExtendWnd);
}

CPlayWndToolBar::~CPlayWndToolBar() = default;

QWidget* CPlayWndToolBar::GetExtendButton() const { return m_pUi->m_pBtnExtend; }

// Replaces the whole list for one side without a layout pass; a side value outside the three cases
// is ignored.
void CPlayWndToolBar::AddWidgets(Side side, QList<QWidget*>& widgets)
{
    switch (side) {
    case Left:
        m_listLeft = widgets;
        break;
    case Center:
        m_listCenter = widgets;
        break;
    case Right:
        m_listRight = widgets;
        break;
    }
}

void CPlayWndToolBar::AddWidgets(QList<QWidget*>& left, QList<QWidget*>& center, QList<QWidget*>& right)
{
    AddWidgets(Left, left);
    AddWidgets(Center, center);
    AddWidgets(Right, right);
}

// Null is ignored. A left widget goes in front of the left group, a centre or right one at the
// end, and another side value does nothing. The next layout pass places the widget.
void CPlayWndToolBar::AddExtraWidgets(Side side, QWidget* widget)
{
    if (widget == nullptr) {
        return;
    }
    switch (side) {
    case Left:
        m_listLeft.prepend(widget);
        break;
    case Center:
        m_listCenter.append(widget);
        break;
    case Right:
        m_listRight.append(widget);
        break;
    }
}

// True only while the pop-up is the active window and the global cursor lies inside its geometry,
// which is in screen coordinates for a top-level window.
bool CPlayWndToolBar::IsMouseEnterExtend()
{
    return m_pPopup->isActiveWindow() && m_pPopup->geometry().contains(QCursor::pos());
}

void CPlayWndToolBar::SetToolBarContentsMargins(int left, int top, int right, int bottom)
{
    m_pUi->m_pToolBarLayout->setContentsMargins(left, top, right, bottom);
}

QSize CPlayWndToolBar::minimumSizeHint() const { return QSize(0, QFrame::minimumSizeHint().height()); }

void CPlayWndToolBar::HideExtendWnd() { m_pPopup->hide(); }

// Hiding takes the left widgets out of the row and the lower panel row and hides them. Showing
// only makes them visible again, and LayoutAll then places them. A call with the current state
// does nothing, not even a layout pass.
void CPlayWndToolBar::SetLeftGroupShown(bool shown)
{
    if (m_bShowLeft == shown) {
        return;
    }
    m_bShowLeft = shown;
    if (!shown) {
        for (QWidget* widget : qAsConst(m_listLeft)) {
            m_pUi->hlayoutToolBtns->removeWidget(widget);
            m_pUi->hlayoutExtendBottom->removeWidget(widget);
            widget->hide();
        }
    } else {
        for (QWidget* widget : qAsConst(m_listLeft)) {
            widget->show();
        }
    }
    LayoutAll();
}

// Takes every widget the bar places out of the row and the pop-up rows, so
// each layout pass rebuilds them in order.
void CPlayWndToolBar::DetachPlaced()
{
    QList<QWidget*> placed = m_listCenter;
    if (m_bShowLeft) {
        placed += m_listLeft;
    }
    // Only the first right widget is ever placed; any others in the right list are left alone.
    if (!m_listRight.isEmpty()) {
        placed.append(m_listRight.first());
    }
    placed.append(m_pUi->m_pBtnExtend);
    for (QWidget* widget : qAsConst(placed)) {
        m_pUi->hlayoutToolBtns->removeWidget(widget);
        m_pUi->hlayoutExtendTop->removeWidget(widget);
        m_pUi->hlayoutExtendBottom->removeWidget(widget);
    }
    // The spacer is taken out but not deleted, so GetTurningIndex can put it back at the boundary
    // between the groups.
    m_pUi->hlayoutToolBtns->removeItem(m_pUi->rowStretch);
}

// Ends an overflowing row with More and then the first right widget, showing both, and returns
// result unchanged; index is not used.
int CPlayWndToolBar::OverflowAt(int index, int result)
{
    m_pUi->hlayoutToolBtns->addWidget(m_pUi->m_pBtnExtend);
    m_pUi->m_pBtnExtend->show();
    if (!m_listRight.isEmpty()) {
        m_pUi->hlayoutToolBtns->addWidget(m_listRight.first());
        m_listRight.first()->show();
    }
    Q_UNUSED(index);
    return result;
}

// Refills the row from scratch and returns the turning index. Each widget costs its width plus one
// pixel, measured against width() minus 18.
int CPlayWndToolBar::GetTurningIndex(int leftCount, int centerCount, int rightCount)
{
    Q_UNUSED(rightCount);
    DetachPlaced();
    QHBoxLayout* row = m_pUi->hlayoutToolBtns;
    const int available = width() - kRowReserve;
    const int moreWidth = m_pUi->m_pBtnExtend->width();
    int used = 0;
    for (int i = 0; i < leftCount; ++i) {
        QWidget* widget = m_listLeft.at(i);
        // Example: at a bar width of 300 (282 available) with 40-wide left widgets, six fit (used
        // 246) and the seventh would reach 287. Because 246 + 24 still fits, 6 is returned. A
        // widget that would exactly reach the limit already counts as overflow here.
        if (used + widget->width() + 1 >= available) {
            // If not even More fits after the widgets placed so far, the last placed widget also
            // moves to the pop-up. At index 0 nothing is removed.
            if (used + moreWidth > available && i > 0) {
                --i;
                row->removeWidget(m_listLeft.at(i));
            }
            // The spacer still goes in, so More and the right widget sit at the row's right end.
            row->addItem(m_pUi->rowStretch);
            return OverflowAt(i, i);
        }
        row->addWidget(widget);
        used += widget->width() + 1;
    }
    row->addItem(m_pUi->rowStretch);
    // Centre widgets are only tried when the whole left group fitted.
    for (int j = 0; j < centerCount; ++j) {
        QWidget* widget = m_listCenter.at(j);
        if (used + widget->width() + 1 > available) {
            // Example: at a bar width of 278 (260 available), six 40-wide centre buttons fit (used
            // 246) and the seventh fails at 287. Then 246 + 24 + 1 = 271 > 260 pulls the sixth
            // back, so 105 is returned.
            if (used + moreWidth + 1 > available && j > 0) {
                --j;
                row->removeWidget(m_listCenter.at(j));
            }
            return OverflowAt(j, kCenterBase + j);
        }
        row->addWidget(widget);
        used += widget->width() + 1;
    }
    if (!m_listRight.isEmpty()) {
        row->addWidget(m_listRight.first());
    }
    return -1;
}

// Adds widgets from index from onward to the upper row (0) or the lower row (any other value),
// ahead of that row's spacer. width grows by each widget's minimum width plus one. Adding a widget
// reparents it into the row's frame, which hides it, so show() makes it visible again.
void CPlayWndToolBar::AppendToPopupRow(int rowIndex, const QList<QWidget*>& widgets, int from, int& width)
{
    QHBoxLayout* row = rowIndex == 0 ? m_pUi->hlayoutExtendTop : m_pUi->hlayoutExtendBottom;
    QSpacerItem* stretch = rowIndex == 0 ? m_pUi->topStretch : m_pUi->bottomStretch;
    row->removeItem(stretch);
    for (int i = from; i < widgets.size(); ++i) {
        row->addWidget(widgets.at(i));
        widgets.at(i)->show();
        width += widgets.at(i)->minimumWidth() + 1;
    }
    row->addItem(stretch);
}

void CPlayWndToolBar::LayoutAll()
{
    // OverflowAt shows More again only when something overflows.
    m_pUi->m_pBtnExtend->hide();
    m_pUi->m_pFrameExtendTop->setMaximumWidth(100000);
    int topWidth = kRowReserve;
    int bottomWidth = kRowReserve;
    // A hidden left group counts as empty.
    const int turning = GetTurningIndex(m_bShowLeft ? m_listLeft.size() : 0, m_listCenter.size(), m_listRight.size());
    setMinimumHeight(kMinimumBarHeight);
    if (turning < 0) {
        // When everything fits, the panel keeps its previous size and is not touched.
        return;
    }
    int centerStart = 0;
    // Centre overflow: the lower row is hidden, and the upper row starts at the first centre
    // widget that did not fit.
    if (turning >= kCenterBase) {
        m_pUi->m_pFrameExtendBottom->hide();
        centerStart = turning - kCenterBase;
    } else {
        m_pUi->m_pFrameExtendBottom->show();
        // Left overflow: the rest of the left group fills the lower row, and the whole centre
        // group goes to the upper row (centreStart stays 0).
        AppendToPopupRow(1, m_listLeft, turning, bottomWidth);
    }
    AppendToPopupRow(0, m_listCenter, centerStart, topWidth);
    // Example: two 40-wide centre buttons in the panel give 18 + 2 × 41 = 100, so the pop-up is
    // 100 × 31.
    m_iPopupWidth = qMax(topWidth, bottomWidth);
    // Any widget in the lower row makes the panel two rows high.
    if (bottomWidth > kRowReserve) {
        m_pUi->m_pFrameExtendTop->setContentsMargins(9, 1, 9, 1);
        m_pUi->m_pFrameExtendBottom->setContentsMargins(9, 1, 9, 1);
        // resize is held to the frame's 300-pixel maximum width, and the pop-up then takes the
        // frame's actual size.
        m_pUi->m_pFrameExtend->resize(m_iPopupWidth, kTwoRowHeight);
    } else {
        m_pUi->m_pFrameExtendTop->setContentsMargins(9, 1, 9, 1);
        m_pUi->m_pFrameExtend->resize(m_iPopupWidth, kOneRowHeight);
    }
    m_pPopup->resize(m_pUi->m_pFrameExtend->size());
}

// Puts the pop-up's right edge one pixel left of More's right edge and its top on the button's
// last pixel row. If that rectangle leaves the screen, the pop-up opens above instead, with its
// bottom edge just over the button's top.
void CPlayWndToolBar::ShowExtendWnd()
{
    m_pPopup->setFocus();
    const QRect button(m_pUi->m_pBtnExtend->mapTo(this, QPoint(0, 0)), m_pUi->m_pBtnExtend->size());
    const QPoint candidate = mapToGlobal(QPoint(button.right() - m_pPopup->width(), button.bottom()));
    const QRect wanted(candidate, m_pPopup->size());
    // Only the horizontal position is taken from GetAvailableGeometry, and only when it moved the
    // rectangle.
    const QRect moved = GetAvailableGeometry(wanted, this);
    const int x = moved != wanted ? moved.left() : candidate.x();
    int y = mapToGlobal(button.bottomRight()).y();
    // The screen comes from the top-level window's native handle when there is one, and otherwise
    // from the bar.
    QScreen* screen = window()->windowHandle() != nullptr ? window()->windowHandle()->screen() : this->screen();
    if (screen != nullptr && !screen->geometry().contains(QRect(QPoint(x, y), m_pPopup->size()))) {
        y = mapToGlobal(button.topLeft()).y() - m_pPopup->height();
    }
    m_pPopup->move(x, y);
    m_pPopup->show();
}

// FocusOut closes the pop-up and is consumed. Leave closes it too and also hides the whole bar
// when the cursor is not over the bar. Every other event goes on to the base filter.
bool CPlayWndToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pPopup) {
        switch (event->type()) {
        case QEvent::FocusOut:
            m_pPopup->hide();
            return true;
        case QEvent::Enter:
            m_bMouseInPopup = true;
            break;
        case QEvent::Leave:
            m_bMouseInPopup = false;
            m_pPopup->hide();
            if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
                hide();
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CPlayWndToolBar::resizeEvent(QResizeEvent* event)
{
    // Only a width change relayouts, because the split depends on width alone.
    if (event->size().width() != event->oldSize().width()) {
        LayoutAll();
    }
    QFrame::resizeEvent(event);
}

void CPlayWndToolBar::hideEvent(QHideEvent* event)
{
    // The pop-up is closed whenever the bar hides, including when the Leave handler hides the bar.
    m_pPopup->hide();
    QFrame::hideEvent(event);
}

}  // namespace Pellix

/*
 * Base delegate tied to an animation progress bar, which becomes its QObject parent.
 */
#include "pellix/media/timebar/CAbstractDelegate.h"

#include "pellix/media/timebar/CAnimationProgressBar.h"

namespace Pellix {

CAbstractDelegate::CAbstractDelegate(QObject* parent) : QObject(parent) {}

CAbstractDelegate::~CAbstractDelegate() = default;

void CAbstractDelegate::Clear() {}

void CAbstractDelegate::SetAnimationProgressBar(CAnimationProgressBar* bar)
{
    // The bar becomes the QObject parent, so the delegate is deleted along with it.
    setParent(bar);
    m_pBar = bar;
}

}  // namespace Pellix

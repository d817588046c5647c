/*
 * A QTextBrowser that replaces its scroll bars with CVerScrollBar and CHorScrollBar, which the
 * view then owns.
 */
#include "pellix/foundation/CTextBrowser.h"
#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CVerScrollBar.h"

namespace Pellix {

CTextBrowser::CTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setVerticalScrollBar(new CVerScrollBar(this));
    setHorizontalScrollBar(new CHorScrollBar(this));
}

CTextBrowser::~CTextBrowser() = default;

}  // namespace Pellix

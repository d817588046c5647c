#include "pellix/itemviews/CItemEditorFactory.h"

namespace Pellix {

// QItemEditorFactory keeps its creators privately and offers no copy, so a copy
// starts as a fresh factory, as the base would give.
CItemEditorFactory::CItemEditorFactory() = default;
CItemEditorFactory::CItemEditorFactory(const CItemEditorFactory&) : QItemEditorFactory() {}
CItemEditorFactory::CItemEditorFactory(CItemEditorFactory&&) : QItemEditorFactory() {}
CItemEditorFactory& CItemEditorFactory::operator=(const CItemEditorFactory&) { return *this; }
CItemEditorFactory& CItemEditorFactory::operator=(CItemEditorFactory&&) { return *this; }
CItemEditorFactory::~CItemEditorFactory() = default;

}  // namespace Pellix

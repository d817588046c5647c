#pragma once

#include "pellix/PellixExport.h"

#include <QItemEditorFactory>

namespace Pellix {

// The toolkit's name for QItemEditorFactory; no behaviour of its own.
class PELLIX_EXPORT CItemEditorFactory : public QItemEditorFactory {
public:
    CItemEditorFactory();
    CItemEditorFactory(const CItemEditorFactory& other);
    CItemEditorFactory(CItemEditorFactory&& other);
    CItemEditorFactory& operator=(const CItemEditorFactory& other);
    CItemEditorFactory& operator=(CItemEditorFactory&& other);
    ~CItemEditorFactory() override;
};

}  // namespace Pellix

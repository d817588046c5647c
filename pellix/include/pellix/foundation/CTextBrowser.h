#pragma once

#include "pellix/PellixExport.h"

#include <QTextBrowser>

namespace Pellix {

// Text browser with the toolkit's slim scroll bars.
class PELLIX_EXPORT CTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit CTextBrowser(QWidget* parent = nullptr);
    ~CTextBrowser() override;
};

}  // namespace Pellix

#pragma once

#include "pellix/PellixExport.h"

#include <QPointer>
#include <QScrollArea>

namespace Pellix {

class CPicLabelBufferList;

// Scroll area hosting a buffered picture list: turns the scroll position into
// the first visible row and tells the list, staying silent while the list
// loads and catching up when it finishes. Owns its list. Scroll changes before
// InitBufferArea are ignored. GUI thread only.
class PELLIX_EXPORT CPicLabelBufferArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CPicLabelBufferArea(QWidget* parent = nullptr);
    CPicLabelBufferArea(unsigned int viewWidth, unsigned int viewHeight, unsigned int picWidth, unsigned int picHeight,
                        QWidget* parent = nullptr);
    ~CPicLabelBufferArea() override;

    void InitBufferArea(unsigned int viewWidth, unsigned int viewHeight, unsigned int picWidth, unsigned int picHeight);
    void SetPicLabelList(CPicLabelBufferList* list);
    CPicLabelBufferList* GetPicLabelList() const;

public Q_SLOTS:
    void OnSrcollValueChanged(int iValue);
    void OnLoadStart();
    void OnLoadFinished();

Q_SIGNALS:
    void SignalViewRowChanged(unsigned int uiFirstRow);

private:
    unsigned int m_uiPicWidth = 0;
    unsigned int m_uiPicHeight = 0;
    QPointer<CPicLabelBufferList> m_pList;
    unsigned int m_uiRowStep = 0;
    bool m_bLoading = false;
};

}  // namespace Pellix

#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/pictures/CPicLabelList.h"

#include <QGridLayout>
#include <QPointer>
#include <QStringList>

class QSpacerItem;

namespace Pellix {

class CPicLabel;

// Picture label list for long collections, hosted by a CPicLabelBufferArea:
// takes all paths at once, adds them 100 at a time as the view nears the end,
// keeps every picture in one page that grows downwards and holds pictures
// loaded only for the rows near the view (the buffer area) and for selected
// labels. Loading lets Qt process events before each picture; a pass started
// meanwhile runs after the current one, and a pass stops when its labels
// change underneath or the list goes away. Label i always shows picture i:
// inserting or deleting pictures rebuilds the labels. GUI thread only.
class PELLIX_EXPORT CPicLabelBufferList : public CPicLabelList {
    Q_OBJECT
public:
    static const int kBlockSize = 100;

    CPicLabelBufferList(unsigned int viewWidth, unsigned int viewHeight, unsigned int picWidth, unsigned int picHeight,
                        QWidget* parent = nullptr);
    ~CPicLabelBufferList() override;

    // Returns the serial numbers the pictures get, also those of blocks
    // added later.
    QList<unsigned int> AddAndShowPics(const QList<QString>& paths);
    bool DelAllPics() override;
    int GetBufferAreaSize() const;
    void SetBufferAreaSize(int size);

    // Read-only views for hosts and checks.
    unsigned int GetPerRow() const { return m_uiPerRow; }
    unsigned int GetViewRows() const { return m_uiViewRows; }
    unsigned int GetTotalRows() const { return m_uiTotalRows; }
    unsigned int GetFirstViewRow() const { return m_uiFirstViewRow; }
    unsigned int GetLastViewRow() const { return m_uiLastViewRow; }
    unsigned int GetFirstBufferRow() const { return m_uiFirstBufferRow; }
    unsigned int GetLastBufferRow() const { return m_uiLastBufferRow; }
    int GetGroupsAdded() const { return m_iGroupsAdded; }
    int GetPathCount() const { return m_listPaths.size(); }
    bool IsLoading() const { return m_bLoading; }

public Q_SLOTS:
    void OnCurrentRowChanged(unsigned int uiFirstRow);

Q_SIGNALS:
    void SignalLoadStart();
    void SignalLoadFinished();

protected:
    void DoPaging() override;
    virtual void DoLoading();
    bool ShowPage();
    bool IsInBufferArea(unsigned int serial);
    bool IsInBufferArea(const QString& path);
    bool IsInViewArea(unsigned int serial);

private:
    void SetBufferAreaRange();
    void AddNextGroup();
    // False when the pass must stop: the list or its labels changed.
    bool LoadFromTo(int from, int to);
    void PutPicture(tagPicGroupInfo* record) override;
    unsigned int RowOf(int index) const;
    // Labels again for every picture, after an insertion or deletion.
    void RebuildLabels();

    unsigned int m_uiViewWidth = 0;
    unsigned int m_uiViewHeight = 0;
    unsigned int m_uiViewRows = 1;
    unsigned int m_uiTotalRows = 0;
    unsigned int m_uiPerRow = 1;
    unsigned int m_uiFirstViewRow = 1;
    unsigned int m_uiLastViewRow = 1;
    unsigned int m_uiFirstBufferRow = 1;
    unsigned int m_uiLastBufferRow = 1;
    int m_iBufferAreaSize = 1;
    int m_iGroupCount = 0;
    int m_iGroupsAdded = 0;
    QStringList m_listPaths;
    // First serial number reserved for the stored paths.
    unsigned int m_uiFirstReserved = 1;
    bool m_bLoading = false;
    bool m_bLoadAgain = false;
    // Counts changes of the labels, so a loading pass notices them.
    unsigned int m_uiLabelEpoch = 0;
    bool m_bAddingBlock = false;
    // The spacers of the page's grid, which goes with ClearAllPics.
    QPointer<QGridLayout> m_pSpacerGrid;
    QSpacerItem* m_pBottomSpacer = nullptr;
};

}  // namespace Pellix

#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/pictures/tagPicGroupInfo.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>

class QGridLayout;

namespace Pellix {

class CDataItem;
class CPicBaseLabel;
class CPicDataModel;
class CPicLabel;

// Grid of equally sized picture labels, page by page, with click, Ctrl-click
// and rubber-band selection. Pictures are records addressed by serial number;
// only the labels of the page on screen exist. With a model set, the list
// creates one CDataItem per added picture, owns it and deletes it with its
// picture or with the list; a model filled by GetSelectedPics borrows them.
// Labels a rebuild removes are hidden at once and deleted later, so a host may
// rebuild the page from a label's own signal. GUI thread only.
class PELLIX_EXPORT CPicLabelList : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor m_colorBoxSel READ GetBoxSelColor WRITE SetBoxSelColor)
public:
    enum ShowMode { ShowByPage = 0, ShowAllInOne = 1 };
    static constexpr unsigned int kNoPic = 0xFFFFFFFFu;

    CPicLabelList(unsigned int picWidth, unsigned int picHeight, QWidget* parent = nullptr);
    ~CPicLabelList() override;

    unsigned int AddPic(const QString& path);
    QList<unsigned int> AddPics(const QList<QString>& paths);
    // An index outside 0 ... picture count answers kNoPic and adds nothing.
    unsigned int InsertPic(int index, const QString& path);
    bool UpdatePic(unsigned int serial, const QString& path);
    bool DelPics(QList<unsigned int> serials);
    bool DelPics(unsigned int serial);
    virtual bool DelAllPics();
    void SetPicText(unsigned int serial, const QString& text);
    // Tips beyond the number of pictures are ignored.
    void SetLabelTips(const QList<QString>& tips);
    void SetModel(CPicDataModel* model);
    void SetPicLabelGap(int gap);
    void SetPictureSize(unsigned int width, unsigned int height);
    void SetPictureMargin(int left, int top, int right, int bottom);
    void SetShowMode(ShowMode mode);
    void SetPicLabelBackground(const QPixmap& pixmap);
    void SetPicLabelBroadColor(const QColor& color);
    QColor GetBoxSelColor() const;
    void SetBoxSelColor(const QColor& color);
    void RefreshCurrentPage();
    // True when the page was built, false when it is out of range.
    bool ShowPage(unsigned int page);
    int GetPictureCount() const;
    int GetSelectedPicCount() const;
    int IsContain(unsigned int serial);
    int IsContain(const QString& path);
    unsigned int GetFirstPicLsh();
    unsigned int GetNextPicLsh(unsigned int serial);
    bool GetPicLabels(QList<CPicBaseLabel*>* labels);
    CPicBaseLabel* GetPicLabel(unsigned int serial) const;
    void SetPicSelected(unsigned int serial, bool selected);
    void SetNoSelectedPic();
    void SelectAllPics();
    // Without a model of its own the target gets null items.
    QList<unsigned int> GetSelectedPics(CPicDataModel* target);

    // Read-only views for hosts and checks.
    QList<tagPicGroupInfo> GetPageRecords() const { return m_listPages; }
    unsigned int GetPageCount() const { return m_uiPageCount; }
    unsigned int GetCurrentPage() const { return m_uiCurPage; }
    QList<unsigned int> GetAllPicLsh() const;
    QList<CPicBaseLabel*> GetRecordedSelection() const { return m_listSelected; }

public Q_SLOTS:
    void OnShowPage(unsigned int uiPageNO);

Q_SIGNALS:
    void SignalLabelClicked();
    void SignalLabelDbClicked(unsigned int uLsh);
    void SignalSetPageInfo(unsigned int uiTotalPageNum, unsigned int uiCurPage);
    void SignalPicSelectChanged();

protected:
    struct tagPicInfo {
        unsigned int uiLsh = 0;
        QString strPath;
        QString strTips;
        QString strText;
    };

    virtual void DoPaging();
    // Appends pictures numbered from firstSerial on; the caller keeps numbers unique.
    QList<unsigned int> AppendPics(const QList<QString>& paths, unsigned int firstSerial);
    void ClearAllPics();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    int IndexOfLsh(unsigned int serial) const;
    void AddModelItem(unsigned int serial);
    void RemoveModelItem(unsigned int serial);

    QList<CPicBaseLabel*> m_listLabels;
    QList<tagPicInfo> m_listPics;
    QList<tagPicGroupInfo> m_listPages;
    QList<CPicBaseLabel*> m_listSelected;
    ShowMode m_eShowMode = ShowByPage;
    int m_iGap = 5;
    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iRight = 0;
    int m_iBottom = 0;
    bool m_bDefaultMargin = true;
    unsigned int m_uiPageCount = 0;
    unsigned int m_uiCurPage = 1;
    unsigned int m_uiWidth = 0;
    unsigned int m_uiHeight = 0;
    unsigned int m_uiPicWidth = 0;
    unsigned int m_uiPicHeight = 0;
    unsigned int m_uiPicCount = 0;
    unsigned int m_uiLastLsh = 0;
    bool m_bDragging = false;
    QPoint m_ptPress;
    QPoint m_ptCurrent;
    QGridLayout* m_pGrid = nullptr;
    CPicDataModel* m_pModel = nullptr;
    CPicBaseLabel* m_pPressedLabel = nullptr;
    QColor m_colorBoxSel{213, 65, 65};
    QPixmap m_pixLabelBackground;
    QColor m_colorLabelBorder;
    // Items this list created, by serial: deleted with their picture.
    QMap<unsigned int, CDataItem*> m_mapOwnItems;

    // A new label of this list, in the label collection and wired to its signals.
    CPicLabel* NewLabel(bool withBackground);
    // Builds the cells of one page record.
    virtual void PutPicture(tagPicGroupInfo* record);
    // The page's grid (created when missing) with the given spacing.
    QGridLayout* PageGrid(int spacing);
    // Puts a cell at its place in the grid, with a spacer after a row's last cell.
    void PlaceCell(CPicBaseLabel* cell, int index, const tagPicGroupInfo& record);
    void FinishPageGrid(const tagPicGroupInfo& record);
    QString PathOf(unsigned int serial) const;

private:
    unsigned int InsertRecord(int index, const QString& path);
    void SetPicSelect(int index, bool selected);
    void ReportAbsent(unsigned int serial) const;
};

}  // namespace Pellix

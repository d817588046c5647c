#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/pictures/tagGroupPicInfo.h"
#include "pellix/media/pictures/tagTitleBtnInfo.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QStringList>

namespace Pellix {

class CPageInfo;
class CPicBaseLabel;
class CPicLabelList;
class CTitleBar;

// Named groups of pictures one under the other, each a title bar over a grid,
// paged so that every page fits the widget's height: a group that does not fit
// continues on the next page without its title. Title bars and grids exist for
// the page on screen only; a rebuild hides them at once and deletes them later,
// so a rebuild may start from one of their own clicks. GUI thread only.
class PELLIX_EXPORT CPictureGroup : public QFrame {
    Q_OBJECT
public:
    explicit CPictureGroup(QWidget* parent = nullptr);
    ~CPictureGroup() override;

    void Init(unsigned int titleHeight, unsigned int picWidth, unsigned int picHeight, unsigned int indent);
    unsigned int AddPicGroup(const QString& title, const QList<QString>& paths);
    void AddPicList(unsigned int group, const QList<QString>& paths);
    bool ModifyPicGroup(unsigned int group, const QString& title, const QList<QString>& paths);
    bool DelPicGroup(unsigned int group);
    void AddButtoninTitle(QList<tagTitleBtnInfo>* buttons);
    void UpdateTitleBtn(int role, bool enable, unsigned int group);
    bool ShowCurGroup(unsigned int group);
    // True when the page was shown; false for 0 or a page beyond the last.
    bool ShowGroupPage(unsigned int page);
    unsigned int GetPageNO() const;
    unsigned int GetPageCtrlHeiht() const;
    bool GetSelectedPics(QList<CPicBaseLabel*>* labels);
    // Group -> 1-based positions of its selected pictures among all its pictures.
    bool GetSelectedPics(QMap<unsigned int, QList<unsigned int>>* positions);
    bool GetPicListbyLsh(unsigned int group, CPicLabelList** list);
    void ExpandAllPicList();
    void FoldAllPicList();

    // Read-only views for hosts and checks.
    QList<tagGroupPicInfo> GetParts() const { return m_listParts; }
    unsigned int GetPageCount() const { return m_uiPageCount; }
    QList<unsigned int> GetGroups() const { return m_listGroups; }
    // Groups whose title bars are on screen, top to bottom.
    QList<unsigned int> GetShownTitleGroups() const;

public Q_SLOTS:
    void OnShowPage(unsigned int uiPageNO);
    void OnMoveToNext();

Q_SIGNALS:
    void SignalPicClicked();
    void SignalPicDbClicked(unsigned int uPicLsh);
    void SignalTitleBtnClicked(int iRole, unsigned int uLsh);
    void SignalEnterTitleBar();
    void SignalLeaveTitleBar();
    void SignalShowTitleExInfo(unsigned int uGroupLsh, QPoint ptTitlePos, bool bShow);
    void SignalTitleBarDbClicked(unsigned int uGroupLsh);

protected:
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void OnLabelClicked();
    void OnTitleBarDbClicked(unsigned int uGroupLsh);
    void OnExpandBtnClicked();
    void OnShowTitleExInfo();
    void OnHideTitleExInfo();

private:
    void UpdateCurrentPage();
    bool PagingByGroup();
    void PutGroupPicture(tagGroupPicInfo* part);
    void ClearAll();
    void SetTitle(int x, int y, const QString& title, unsigned int group);
    void ReportAbsent(unsigned int group) const;

    QMap<unsigned int, CPicLabelList*> m_mapGrids;
    QMap<unsigned int, QStringList> m_mapGroupPics;
    QMap<unsigned int, QList<int>> m_mapDisabledRoles;
    QList<CTitleBar*> m_listTitleBars;
    QList<tagTitleBtnInfo> m_listTitleBtns;
    QList<tagGroupPicInfo> m_listParts;
    QList<unsigned int> m_listGroups;
    QStringList m_listTitles;
    QList<unsigned int> m_listFolded;
    QFrame* m_pGroupBox = nullptr;
    CPageInfo* m_pPageInfo = nullptr;
    unsigned int m_uiPageCount = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iItemWidth = 0;
    int m_iItemHeight = 0;
    int m_iTitleHeight = 0;
    int m_iIndent = 8;
    unsigned int m_uiCurPage = 1;
    unsigned int m_uiShownGroup = 0;
};

}  // namespace Pellix

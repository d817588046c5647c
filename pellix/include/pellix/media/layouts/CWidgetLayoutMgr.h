#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/layouts/CLayoutElementConfig.h"
#include "pellix/media/layouts/struSplitTypeData.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

namespace Pellix {

class CLayoutElementConfigMap;

// Split-screen layout manager: arranges equal-ranking widgets in a grid on a
// container after a layout of the window-layout XML, maximises one of them,
// swaps places and finds neighbours. It owns no widget (they are never
// deleted or reparented) and lives on the GUI thread.
class PELLIX_EXPORT CWidgetLayoutMgr : public QObject {
    Q_OBJECT
public:
    // Also the bound of a layout's grid: layout files are outside input.
    static const int MAX_WND_NUM = 64;

    enum Direction : int { Left = 0, Up = 1, Right = 2, Down = 3 };

    explicit CWidgetLayoutMgr(QObject* parent = nullptr);
    ~CWidgetLayoutMgr() override;

    bool Init(const QString& file, QWidget* container, QList<QWidget*> widgets, struSplitTypeData::SplitType type);
    bool Init(const QStringList& files, QWidget* container, QList<QWidget*> widgets, struSplitTypeData::SplitType type);
    bool ResetWidgets(QList<QWidget*> widgets, struSplitTypeData::SplitType type);
    bool ReDisplay(struSplitTypeData::SplitType type, const QString& xml);
    bool SwitchDisplay(int first, int second);
    // False, changing nothing, when the manager does not hold both widgets.
    bool SwitchDisplay(QWidget* first, QWidget* second);
    void ResetSwitch();
    struSplitTypeData::SplitType GetSplitType() const;
    void AddWidget(QWidget* widget);
    void ShowMaximized(QWidget* widget);
    void ShowMaximized(int position);
    bool Maximized(QWidget* widget) const;
    void ShowNormal();

    bool GetSingleLayoutElementByXml(CLayoutElementConfig& out, const QString& xml);
    struSplitTypeData::SplitType GetSuitableLayoutType(int wanted, int most);
    struSplitTypeData::SplitType GetSuitableLayoutType(int wanted, int most,
                                                       const QVector<struSplitTypeData::SplitType>& candidates);
    int GetWndCountByType(struSplitTypeData::SplitType type);
    int GetVirtualWndCountByType(struSplitTypeData::SplitType type);
    QWidget* GetWidget(QWidget* widget, Direction direction) const;
    QWidget* GetWidget(int position) const;
    void GetWidgetSpan(QWidget* widget, int& rowSpan, int& columnSpan);
    void GetWidgetSpanByIndex(struSplitTypeData::SplitType type, int position, int& rowSpan, int& columnSpan);
    void GetAllWidgets(QList<QWidget*>& out);
    void GetLayoutWidgets(QList<QWidget*>& out);
    int IndexOf(QWidget* widget) const;

    QString GetXml() const;
    int GetMaxWndNum();
    void SetMaxWndNum(int count);

    // Test hook: empty when the manager's state is consistent, else what is not.
    QString CheckInvariants() const;

Q_SIGNALS:
    void SignalWidgetLayoutChanged(int split_type, QString split_xml);
    void SignalShowMaximized();
    void SignalShowNormal();

private:
    bool Load(const QString& file);
    bool SetXml(const struSplitTypeData::SplitType& type, const QString& xml);
    bool ReLayout(struSplitTypeData::SplitType type);
    void SetHideByWndCount(int count);
    void SetHideExWidget(QWidget* widget);
    bool CheckWidgetValid(QWidget* widget) const;
    void Clear();
    bool IsCustomSplitType(const struSplitTypeData::SplitType& type) const;
    void InstallGrid();
    const struLayoutElementData* FindCellOf(const CLayoutElementConfig* layout, QWidget* widget) const;
    QString CheckGrid() const;

    QMap<int, QWidget*> m_mapWidgets;
    QList<QWidget*> m_listWidgets;
    struSplitTypeData::SplitType m_eSplitType = struSplitTypeData::SplitType(0);
    QWidget* m_pContainer = nullptr;
    CLayoutElementConfigMap* m_pConfigs;
    bool m_bMaximized = false;
    QString m_strXml;
    int m_iMaxWndNum = MAX_WND_NUM;
};

}  // namespace Pellix

// Modal dialog that manages recording schedule templates: twelve template
// slots (fixed ones, user ones with editable names, a hidden custom one),
// a row of tool buttons and the week editor. It edits a working copy; after
// OK the host reads back the templates with their modified flags, the names
// and the week shown. GUI thread only.
#pragma once
#include "pellix/PellixExport.h"
#include "pellix/dialogs/CBaseDialogWithBottom.h"
#include "pellix/media/schedule/ScheduleData.h"

#include <QList>
#include <QScopedPointer>
#include <QString>

namespace Pellix {

class CPushButton;
class CRadioEditComb;
class ScheduleDaySelect;
class ScheduleFrame;
struct Ui_ScheduleWidgetClass;

class PELLIX_EXPORT ScheduleWidget : public CBaseDialogWithBottom {
    Q_OBJECT
public:
    enum Options : int {
        RecordSchedule = 0,
        CaptureSchedule = 1,
        EventSchedule = 2,
    };
    static constexpr int kTemplateCount = 12;
    static constexpr int kCustomTemplateId = 1000;

    ScheduleWidget(Options options, int moveStep, int resizeStep, QWidget* parent = nullptr);
    ScheduleWidget(Options options, int moveStep, int resizeStep, bool holiday, QWidget* parent = nullptr);
    ~ScheduleWidget() override;

    void AddScheduleTemplate(const QList<ScheduleWeek>& templates);
    void GetModifiedTempData(QList<ScheduleWeek>* templates, QList<bool>* modified);
    void SetTemplateName(const QList<QString>& names);
    void GetModifiedTempName(QList<QString>* names);
    QString GetTempText();
    QString GetTempTextByIndex(int id) const;
    void SetCurrentTemplate(int id);
    int GetCurrentTemplate() const { return m_iCurTemplate; }
    void SetRecordParameters(int id, const ScheduleWeek& week);
    ScheduleWeek GetRecordParameters() const;
    void SetMaxItemNum(int num);
    void SetCommandTypeShown(bool shown);

    // Widgets for tests and the gallery.
    ScheduleFrame* WeekEditor() const;
    CRadioEditComb* Slot(int index) const;
    CPushButton* ToolButton(const char* objectName) const;
    // Empty when the dialog's state is consistent, else what is wrong.
    QString CheckInvariants() const;

signals:
    void SignalTypeChange(Pellix::ScheduleData::ScheduleItemType type);
    void SignalDeleteSelectItem();
    void SignalSaveTemplateModified();
    void SignalSaveTempNameModified();

public slots:
    void OnBtnContinue();
    void OnBtnEvent();
    void OnBtnCommand();
    void OnBtnIntellRecord();
    void OnBtnDelete();
    void OnBtnEmpty();
    void OnBtnCopy();
    void OnTempChanged(int iType);
    void OnScenceSelected(bool bSel);
    void OnEditTemplate();
    void OnConfirm();
    void OnCancleClicked();
    void OnCloseClicked();
    void OnCustomizedTemplateSaveAs();

private:
    void InitSchedule();
    void InitSlots();
    void ConnectButtons();
    void InitTempByType(int id);
    void ReturnToSelectionMode();
    bool TemplateNameModified();
    bool SaveTemplateName();
    void CancleTemplateEdit();
    void ResetStyleSheet();
    void SaveCurrentTemplate();
    int GetEmptyTemplate() const;
    bool TestOptions(Options options) const { return m_eOptions == options; }
    bool IsEditableId(int id) const;
    void SelectSlot(const CRadioEditComb* selected);
    void SetTypeButtonsEnabled(bool enabled);
    void ChooseType(ScheduleData::ScheduleItemType type);
    void ShowNotice(const QString& text);
    int DayCount() const;
    ScheduleWeek EmptyWeek() const;
    int IndexOf(int id) const;

    QScopedPointer<Ui_ScheduleWidgetClass> m_ui;
    int m_iCurTemplate = -1;
    ScheduleDaySelect* m_pDaySelect = nullptr;
    Options m_eOptions;
    bool m_bHoliday = false;
    bool m_bEditable = false;
    int m_eCurType = ScheduleData::TypeContinuous;
    bool m_bTemplateModified = false;
    bool m_bNameModified = false;
    int m_iFixedTemplateNum = 0;
    QList<ScheduleWeek> m_listTemplates;
    QList<ScheduleWeek> m_listOrigTemplates;
    QList<bool> m_listModified;
    QList<QString> m_listTemplateNames;
};

}  // namespace Pellix

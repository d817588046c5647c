/*
 * Runs the schedule template dialog: a column of name slots, a row of type and edit buttons, and a
 * ScheduleFrame week editor. It holds one week, one modified flag and one name per slot, plus the
 * original weeks for cancelling; the last slot is the customized template. Switching slots writes
 * the editor's week back into the template being left, but only when it is editable and edited,
 * then loads the new one. The options decide the labels and which slot ids may be edited. Confirm
 * validates names, may offer to save an edited customized week to a user slot, then emits signals
 * for changed templates and names before accepting.
 */
#include "pellix/media/schedule/ScheduleWidget.h"

#include "ScheduleDaySelect.h"
#include "ScheduleFrame.h"
#include "pellix/dialogs/CInfoDlg.h"
#include "pellix/dialogs/CWarningDlg.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CRadioEditComb.h"
#include "pellix/foundation/Utility.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace Pellix {

namespace {

// Index of the last slot, the customized template; the user-named slots end just before it.
constexpr int kCustomIndex = ScheduleWidget::kTemplateCount - 1;
constexpr int kNameMaxLength = 32;
constexpr int kButtonHeight = 24;
// Nine default names: with EventSchedule, slots 2 to 10 take all nine; otherwise slots 3 to 10
// take the first eight.
const char* const kUserTemplateNames[] = {
    QT_TRANSLATE_NOOP("ScheduleWidget", "Template01"), QT_TRANSLATE_NOOP("ScheduleWidget", "Template02"),
    QT_TRANSLATE_NOOP("ScheduleWidget", "Template03"), QT_TRANSLATE_NOOP("ScheduleWidget", "Template04"),
    QT_TRANSLATE_NOOP("ScheduleWidget", "Template05"), QT_TRANSLATE_NOOP("ScheduleWidget", "Template06"),
    QT_TRANSLATE_NOOP("ScheduleWidget", "Template07"), QT_TRANSLATE_NOOP("ScheduleWidget", "Template08"),
    QT_TRANSLATE_NOOP("ScheduleWidget", "Template09")};

// Form texts are translated in the form's own context, separate from the dialog's tr() strings.
QString FormTr(const char* text) { return QCoreApplication::translate("ScheduleWidgetClass", text); }

// Every button is kButtonHeight tall; a null text or icon is left unset, and a minWidth of 0 sets
// no minimum width.
CPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* icon, int minWidth)
{
    auto* button = new CPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    if (text) {
        button->setText(FormTr(text));
    }
    if (icon) {
        button->setIcon(QIcon(QString::fromLatin1(icon)));
    }
    button->setMinimumSize(minWidth, kButtonHeight);
    button->setMaximumHeight(kButtonHeight);
    return button;
}

}  // namespace

// The dialog's form, built on the base dialog's content widget.
struct Ui_ScheduleWidgetClass {
    QGridLayout* gridLayout = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QList<CRadioEditComb*> slotFrames;
    CPushButton* m_pBtnContinuous = nullptr;
    CPushButton* m_pBtnEvent = nullptr;
    CPushButton* m_pBtnCommand = nullptr;
    CPushButton* m_pBtnReserved = nullptr;
    CPushButton* m_pBtnRemove = nullptr;
    CPushButton* m_pBtnEmpty = nullptr;
    CPushButton* m_pBtnCopy = nullptr;
    CPushButton* m_pBtnSaveAs = nullptr;
    CPushButton* m_pBtnEditTemp = nullptr;
    ScheduleFrame* m_pScheduleFrame = nullptr;

    void setupUi(QWidget* form);
    QList<CPushButton*> TypeButtons() const { return {m_pBtnContinuous, m_pBtnEvent, m_pBtnCommand, m_pBtnReserved}; }
};

// Slots are created in kSlotNames order, so slotFrames[i] is slot i and the last is the customized
// template. The slot column spans both grid rows; the button row sits above the week editor in the
// second column.
void Ui_ScheduleWidgetClass::setupUi(QWidget* form)
{
    static const char* const kSlotNames[ScheduleWidget::kTemplateCount] = {
        "pDayFrame",    "pWorkDayFrame", "pAlarmFrame",  "pTemp01Frame", "pTemp02Frame", "pTemp03Frame",
        "pTemp04Frame", "pTemp05Frame",  "pTemp06Frame", "pTemp07Frame", "pTemp08Frame", "pCustomFrame"};

    form->setObjectName(QStringLiteral("ScheduleWidgetClass"));
    form->resize(1026, 474);
    form->setWindowTitle(FormTr("Form"));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    for (const char* name : kSlotNames) {
        auto* slot = new CRadioEditComb(form);
        slot->setObjectName(QString::fromLatin1(name));
        slot->setMinimumSize(120, 30);
        slot->setMaximumSize(16777215, 30);
        slot->setFrameShape(QFrame::NoFrame);
        slot->setFrameShadow(QFrame::Plain);
        verticalLayout_2->addWidget(slot);
        slotFrames.append(slot);
    }
    gridLayout->addLayout(verticalLayout_2, 0, 0, 2, 1);

    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_pBtnContinuous = MakeButton(form, "m_pBtnContinuous", "Continuous",
                                  ":/Tarvix/Schedule/Images/Public/Component/Schedule/Continuous.png", 110);
    m_pBtnEvent = MakeButton(form, "m_pBtnEvent", "Event Recording",
                             ":/Tarvix/Schedule/Images/Public/Component/Schedule/Event.png", 110);
    m_pBtnEvent->setIconSize(QSize(16, 16));
    m_pBtnCommand = MakeButton(form, "m_pBtnCommand", "Command",
                               ":/Tarvix/Schedule/Images/Public/Component/Schedule/Command.png", 110);
    m_pBtnReserved = MakeButton(form, "m_pBtnReserved", nullptr,
                                ":/Tarvix/Schedule/Images/Public/Component/Schedule/EventCommand.png", 110);
    m_pBtnRemove = MakeButton(form, "m_pBtnRemove", nullptr, ":/Tarvix/Icon/Images/Public/Icon/DeletePlan.png", 0);
    m_pBtnEmpty = MakeButton(form, "m_pBtnEmpty", nullptr, ":/Tarvix/Icon/Images/Public/Icon/Remove.png", 0);
    m_pBtnEmpty->setIconSize(QSize(20, 20));
    m_pBtnCopy = MakeButton(form, "m_pBtnCopy", nullptr, ":/Tarvix/Icon/Images/Public/Icon/Copy.png", 0);
    m_pBtnSaveAs = MakeButton(form, "m_pBtnSaveAs", "Save to Schedule Template", nullptr, 0);
    m_pBtnSaveAs->setFixedSize(180, kButtonHeight);
    m_pBtnEditTemp = MakeButton(form, "m_pBtnEditTemp", "Edit", nullptr, 90);
    for (CPushButton* button :
         {m_pBtnContinuous, m_pBtnEvent, m_pBtnCommand, m_pBtnReserved, m_pBtnRemove, m_pBtnEmpty, m_pBtnCopy}) {
        horizontalLayout_2->addWidget(button);
    }
    horizontalLayout_2->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_2->addWidget(m_pBtnSaveAs);
    horizontalLayout_2->addWidget(m_pBtnEditTemp);
    gridLayout->addLayout(horizontalLayout_2, 0, 1);

    m_pScheduleFrame = new ScheduleFrame(form);
    m_pScheduleFrame->setObjectName(QStringLiteral("m_pScheduleFrame"));
    m_pScheduleFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pScheduleFrame->setFrameShape(QFrame::StyledPanel);
    m_pScheduleFrame->setFrameShadow(QFrame::Raised);
    gridLayout->addWidget(m_pScheduleFrame, 1, 1);
}

ScheduleWidget::ScheduleWidget(Options options, int moveStep, int resizeStep, QWidget* parent)
    : CBaseDialogWithBottom(parent), m_eOptions(options)
{
    InitSchedule();
    setFixedSize(885, 555);
    // Steps are set after InitSchedule because the editor exists only once setupUi has run.
    m_ui->m_pScheduleFrame->SetMoveStep(moveStep);
    m_ui->m_pScheduleFrame->SetResizeStep(resizeStep);
}

ScheduleWidget::ScheduleWidget(Options options, int moveStep, int resizeStep, bool holiday, QWidget* parent)
    : CBaseDialogWithBottom(parent), m_eOptions(options), m_bHoliday(holiday)
{
    InitSchedule();
    if (holiday) {
        setFixedSize(885, 570);
    } else {
        // Without the holiday row the editor is fixed at 400 pixels high; with it the dialog is 15
        // pixels taller instead.
        m_ui->m_pScheduleFrame->setFixedHeight(400);
        setFixedSize(885, 555);
    }
    // The holiday week takes the same steps as the plain one.
    m_ui->m_pScheduleFrame->SetMoveStep(moveStep);
    m_ui->m_pScheduleFrame->SetResizeStep(resizeStep);
}

ScheduleWidget::~ScheduleWidget() = default;

void ScheduleWidget::InitSchedule()
{
    SetCloseBtnVisible(true);
    SetTitle(tr("Templates Management"));
    SetConfirmBtnText(tr("OK"));
    m_bTemplateModified = false;
    m_bNameModified = false;
    m_iCurTemplate = -1;
    m_pDaySelect = nullptr;

    // The form must exist before any of the code below touches m_ui.
    m_ui.reset(new Ui_ScheduleWidgetClass);
    m_ui->setupUi(GetSetUpUiWidget());
    m_ui->m_pBtnReserved->hide();
    m_ui->m_pBtnEditTemp->hide();
    m_ui->m_pBtnSaveAs->hide();
    m_ui->m_pBtnRemove->setToolTip(tr("Remove"));
    m_ui->m_pBtnEmpty->setToolTip(tr("Delete All"));
    m_ui->m_pBtnCopy->setToolTip(tr("Copy to"));
    connect(m_ui->m_pBtnSaveAs, &QPushButton::clicked, this, &ScheduleWidget::OnCustomizedTemplateSaveAs);

    m_listTemplates.clear();
    // One empty week of DayCount days per slot, all unmodified; the copy is what
    // CancleTemplateEdit restores.
    for (int i = 0; i < kTemplateCount; ++i) {
        m_listTemplates.append(EmptyWeek());
        m_listModified.append(false);
    }
    m_listOrigTemplates = m_listTemplates;

    ScheduleFrame* week = m_ui->m_pScheduleFrame;
    // The holiday row is added before any week is loaded, so an eight-day week has a row for each
    // day.
    if (m_bHoliday) {
        week->AddHolidayRow();
    }
    // Connected before the EventSchedule branch emits, so the editor receives the initial event
    // type.
    connect(this, &ScheduleWidget::SignalTypeChange, week, &ScheduleFrame::SignalTypeChange);
    if (TestOptions(CaptureSchedule)) {
        m_ui->m_pBtnContinuous->setText(tr("Schedule Capture"));
        m_ui->m_pBtnEvent->setText(tr("Event Capture"));
        m_ui->m_pBtnCommand->hide();
    } else if (TestOptions(EventSchedule)) {
        m_eCurType = ScheduleData::TypeEvent;
        emit SignalTypeChange(ScheduleData::TypeEvent);
    }
    ConnectButtons();
    InitSlots();

    connect(this, &ScheduleWidget::SignalDeleteSelectItem, week, &ScheduleFrame::SignalDeleteSelectItem);
    connect(week, &ScheduleFrame::SignalScenceSelected, this, &ScheduleWidget::OnScenceSelected);
    ReConnect(GetConfirmBtn(), SIGNAL(clicked()), this, SLOT(OnConfirm()), Qt::AutoConnection);
    ReConnect(GetCancelBtn(), SIGNAL(clicked()), this, SLOT(OnCancleClicked()), Qt::AutoConnection);
    // Every existing connection from the close button to this dialog is dropped, so closing goes
    // only through OnCloseClicked and its prompt.
    disconnect(GetCloseBtn(), &QPushButton::clicked, this, nullptr);
    connect(GetCloseBtn(), &QPushButton::clicked, this, &ScheduleWidget::OnCloseClicked);

    // m_iCurTemplate stays -1 here, so a later OnTempChanged with id 0 is not ignored as the
    // current one.
    m_ui->slotFrames.first()->SetSelected(true, false);
    InitTempByType(0);
}

void ScheduleWidget::ConnectButtons()
{
    connect(m_ui->m_pBtnContinuous, &QPushButton::clicked, this, &ScheduleWidget::OnBtnContinue);
    connect(m_ui->m_pBtnEvent, &QPushButton::clicked, this, &ScheduleWidget::OnBtnEvent);
    connect(m_ui->m_pBtnCommand, &QPushButton::clicked, this, &ScheduleWidget::OnBtnCommand);
    connect(m_ui->m_pBtnReserved, &QPushButton::clicked, this, &ScheduleWidget::OnBtnIntellRecord);
    connect(m_ui->m_pBtnRemove, &QPushButton::clicked, this, &ScheduleWidget::OnBtnDelete);
    connect(m_ui->m_pBtnEmpty, &QPushButton::clicked, this, &ScheduleWidget::OnBtnEmpty);
    connect(m_ui->m_pBtnCopy, &QPushButton::clicked, this, &ScheduleWidget::OnBtnCopy);
    connect(m_ui->m_pBtnEditTemp, &QPushButton::clicked, this, &ScheduleWidget::OnEditTemplate);
}

void ScheduleWidget::InitSlots()
{
    QList<CRadioEditComb*>& slotFrames = m_ui->slotFrames;
    slotFrames[0]->SetText(tr("Day Template"));
    slotFrames[1]->SetText(tr("Business Day"));
    slotFrames[kCustomIndex]->SetText(tr("Custom"));
    // Slots below m_iFixedTemplateNum are fixed templates with a radio button, and the rest have
    // editable names. EventSchedule has two fixed slots; any other variant has three.
    m_iFixedTemplateNum = 2;
    if (TestOptions(EventSchedule)) {
        for (CPushButton* button : m_ui->TypeButtons()) {
            button->hide();
        }
        for (int i = 2; i <= 10; ++i) {
            slotFrames[i]->SetText(tr(kUserTemplateNames[i - 2]));
        }
    } else {
        m_iFixedTemplateNum = 3;
        slotFrames[2]->SetText(tr("Event Template"));
        for (int i = 3; i <= 10; ++i) {
            slotFrames[i]->SetText(tr(kUserTemplateNames[i - 3]));
        }
    }
    m_listTemplateNames.clear();
    for (int i = 0; i < slotFrames.size(); ++i) {
        CRadioEditComb* slot = slotFrames[i];
        slot->SetShowOption(i < m_iFixedTemplateNum ? CRadioEditComb::ShowRadioButton : CRadioEditComb::ShowLineEdit);
        slot->SetMaxLength(kNameMaxLength);
        // The customized slot carries kCustomTemplateId instead of its index and starts hidden.
        if (i == kCustomIndex) {
            slot->SetId(kCustomTemplateId);
            slot->hide();
        } else {
            slot->SetId(i);
        }
        // Names are recorded after the labels are set, so SaveTemplateName and
        // TemplateNameModified compare the slots against these starting texts.
        m_listTemplateNames.append(slot->GetText());
        connect(slot, &CRadioEditComb::SignalSelected, this, &ScheduleWidget::OnTempChanged);
    }
}

int ScheduleWidget::DayCount() const { return m_bHoliday ? ScheduleFrame::kWeekDays + 1 : ScheduleFrame::kWeekDays; }

// Keys 0 to DayCount - 1, each with an empty day; GetEmptyTemplate treats a week equal to this one
// as blank.
ScheduleWeek ScheduleWidget::EmptyWeek() const
{
    ScheduleWeek week;
    for (int day = 0; day < DayCount(); ++day) {
        week[day] = {};
    }
    return week;
}

// Only the customized id is remapped, to the last index; other ids pass through unchecked, so
// callers must bound them.
int ScheduleWidget::IndexOf(int id) const { return id == kCustomTemplateId ? m_listTemplates.size() - 1 : id; }

// Fixed ids are read-only: with RecordSchedule or CaptureSchedule editable ids start at 3, and
// with EventSchedule at 2, each going up to kCustomTemplateId. Record and Capture are tested
// first, so they win if EventSchedule is also set.
bool ScheduleWidget::IsEditableId(int id) const
{
    if (TestOptions(RecordSchedule) || TestOptions(CaptureSchedule)) {
        return id >= 3 && id <= kCustomTemplateId;
    }
    if (TestOptions(EventSchedule)) {
        return id >= 2 && id <= kCustomTemplateId;
    }
    return false;  // an unknown variant edits nothing
}

void ScheduleWidget::SetTypeButtonsEnabled(bool enabled)
{
    for (CPushButton* button : m_ui->TypeButtons()) {
        button->setEnabled(enabled);
    }
}

// Everything is locked first and unlocked only for an editable id, so a read-only template never
// keeps controls left over from the previous one. Remove and Copy stay disabled until
// OnScenceSelected reports a selected day.
void ScheduleWidget::InitTempByType(int id)
{
    ScheduleFrame* week = m_ui->m_pScheduleFrame;
    week->SetReadOnly(true);
    SetTypeButtonsEnabled(false);
    m_ui->m_pBtnEmpty->setEnabled(false);
    m_ui->m_pBtnRemove->setEnabled(false);
    m_ui->m_pBtnCopy->setEnabled(false);
    m_bEditable = false;

    // The customized template hides the whole slot column, shows the save-as button and narrows
    // the dialog to 750 pixels.
    if (id == kCustomTemplateId) {
        SetTitle(tr("Customized Schedule"));
        for (CRadioEditComb* slot : m_ui->slotFrames) {
            slot->hide();
        }
        m_ui->m_pBtnSaveAs->show();
        setFixedWidth(750);
    } else {
        for (int i = 0; i < m_ui->slotFrames.size(); ++i) {
            CRadioEditComb* slot = m_ui->slotFrames[i];
            slot->SetSelected(slot->GetId() == id, i >= m_iFixedTemplateNum);
        }
    }
    if (IsEditableId(id)) {
        m_bEditable = true;
        SetTypeButtonsEnabled(true);
        m_ui->m_pBtnEmpty->setEnabled(true);
        week->SetReadOnly(false);
    }
    // ResetStyleSheet reads m_bEditable, so it runs after the flag is final.
    ResetStyleSheet();
    week->SetEditable(m_bEditable);
}

void ScheduleWidget::SelectSlot(const CRadioEditComb* selected)
{
    for (int i = 0; i < m_ui->slotFrames.size(); ++i) {
        CRadioEditComb* slot = m_ui->slotFrames[i];
        slot->SetSelected(slot == selected, i >= m_iFixedTemplateNum);
    }
}

// Negative ids and the current id are ignored. The week being left is saved only if it was edited
// and is editable; then the new template's state and week are loaded. The slot marks follow
// sender() only when a slot emitted the signal; on direct calls InitTempByType sets them.
void ScheduleWidget::OnTempChanged(int iType)
{
    if (iType < 0 || iType == m_iCurTemplate) {
        return;
    }
    ScheduleFrame* week = m_ui->m_pScheduleFrame;
    week->DeselectAllDays();
    if (auto* slot = qobject_cast<CRadioEditComb*>(sender())) {
        SelectSlot(slot);
    }
    if (week->IsModified() && IsEditableId(m_iCurTemplate)) {
        m_bTemplateModified = true;
        SaveCurrentTemplate();
    }
    m_iCurTemplate = iType;
    InitTempByType(iType);
    if (!m_listTemplates.isEmpty()) {
        week->SetData(m_listTemplates.value(IndexOf(iType)));
    }
}

// For the customized id, the given week's days overwrite the stored custom week one by one up to
// DayCount, so the empty week from SetCurrentTemplate changes nothing. Other valid ids load the
// stored week. If id is already current, OnTempChanged returns early and only the SetData here
// takes effect.
void ScheduleWidget::SetRecordParameters(int id, const ScheduleWeek& week)
{
    if (id < 0 || m_listTemplates.isEmpty()) {
        return;
    }
    if (id == kCustomTemplateId) {
        ScheduleWeek& custom = m_listTemplates.last();
        for (int day = 0; day < DayCount() && day < week.size(); ++day) {
            custom[day] = week.value(day);
        }
        m_ui->m_pScheduleFrame->SetData(custom);
    } else if (id < kCustomIndex) {
        m_ui->m_pScheduleFrame->SetData(m_listTemplates[id]);
    } else {
        return;  // ids 11 to 999 and above 1000 name no template
    }
    OnTempChanged(id);
}

void ScheduleWidget::SetCurrentTemplate(int id) { SetRecordParameters(id, ScheduleWeek()); }

ScheduleWeek ScheduleWidget::GetRecordParameters() const { return m_ui->m_pScheduleFrame->GetData(); }

void ScheduleWidget::AddScheduleTemplate(const QList<ScheduleWeek>& templates)
{
    // Copies day by day and ignores extra templates or days; the result becomes the originals that
    // CancleTemplateEdit returns to.
    for (int j = 0; j < m_listTemplates.size() && j < templates.size(); ++j) {
        for (int day = 0; day < DayCount() && day < templates[j].size(); ++day) {
            m_listTemplates[j][day] = templates[j].value(day);
        }
    }
    m_listOrigTemplates = m_listTemplates;
}

void ScheduleWidget::GetModifiedTempData(QList<ScheduleWeek>* templates, QList<bool>* modified)
{
    // Nothing is written unless both pointers are given.
    if (templates && modified) {
        *templates = m_listTemplates;
        *modified = m_listModified;
    }
}

void ScheduleWidget::SetTemplateName(const QList<QString>& names)
{
    for (int i = 0; i < m_listTemplateNames.size() && i < names.size(); ++i) {
        // An empty name is skipped, so that slot keeps its default label.
        if (!names[i].isEmpty()) {
            m_listTemplateNames[i] = names[i];
            m_ui->slotFrames[i]->SetText(names[i]);
        }
    }
}

void ScheduleWidget::GetModifiedTempName(QList<QString>* names)
{
    if (names) {
        *names = m_listTemplateNames;
    }
}

QString ScheduleWidget::GetTempText()
{
    for (CRadioEditComb* slot : m_ui->slotFrames) {
        if (slot->IsSelected()) {
            return slot->GetText();
        }
    }
    return QString();
}

QString ScheduleWidget::GetTempTextByIndex(int id) const
{
    // Falls back to the last slot's text, the customized template, when no id matches; with
    // duplicate ids the last match wins.
    QString text = m_ui->slotFrames.last()->GetText();
    for (CRadioEditComb* slot : m_ui->slotFrames) {
        if (slot->GetId() == id) {
            text = slot->GetText();
        }
    }
    return text;
}

void ScheduleWidget::SetMaxItemNum(int num) { m_ui->m_pScheduleFrame->SetMaxItemNum(num); }

void ScheduleWidget::SetCommandTypeShown(bool shown) { m_ui->m_pBtnCommand->setVisible(shown); }

void ScheduleWidget::ChooseType(ScheduleData::ScheduleItemType type)
{
    // The type goes to the editor before it is stored; ResetStyleSheet then marks the button for
    // m_eCurType.
    emit SignalTypeChange(type);
    m_eCurType = type;
    ResetStyleSheet();
}

void ScheduleWidget::OnBtnContinue() { ChooseType(ScheduleData::TypeContinuous); }

void ScheduleWidget::OnBtnEvent() { ChooseType(ScheduleData::TypeEvent); }

void ScheduleWidget::OnBtnCommand() { ChooseType(ScheduleData::TypeCommand); }

void ScheduleWidget::OnBtnIntellRecord() { ChooseType(ScheduleData::TypeIntelligent); }

void ScheduleWidget::ResetStyleSheet()
{
    // The selected type button is singled out by the object name CurSelectedBtn, which the style
    // sheet can match; all names are cleared first, so only one button carries it.
    const QList<CPushButton*> buttons = m_ui->TypeButtons();
    for (CPushButton* button : buttons) {
        button->setObjectName(QString());
    }
    QPixmap picture;
    if (m_bEditable) {
        CPushButton* current = nullptr;
        switch (m_eCurType) {
        case ScheduleData::TypeContinuous:
            current = m_ui->m_pBtnContinuous;
            break;
        case ScheduleData::TypeEvent:
            current = m_ui->m_pBtnEvent;
            break;
        case ScheduleData::TypeCommand:
            current = m_ui->m_pBtnCommand;
            break;
        case ScheduleData::TypeIntelligent:
            current = m_ui->m_pBtnReserved;
            break;
        default:
            break;
        }
        if (current) {
            current->setObjectName(QStringLiteral("CurSelectedBtn"));
            // The hot spot 8,8 is the middle of the 16 by 16 icon.
            picture = current->icon().pixmap(16, 16);
        }
    }
    // When the template is read-only or the type has no button, the views keep whatever cursor
    // they had.
    if (!picture.isNull()) {
        // Empty space of an editable day shows the type a new segment gets.
        m_ui->m_pScheduleFrame->SetViewsCursor(QCursor(picture, 8, 8));
    }
    // Unpolish and polish make the style read the changed object names, which a style sheet does
    // not pick up on its own.
    for (CPushButton* button : buttons) {
        style()->unpolish(button);
        style()->polish(button);
    }
    update();
}

void ScheduleWidget::OnBtnDelete()
{
    emit SignalDeleteSelectItem();
    update();
}

void ScheduleWidget::OnBtnEmpty()
{
    m_ui->m_pScheduleFrame->ClearAll();
    update();
}

void ScheduleWidget::OnBtnCopy()
{
    ScheduleFrame* week = m_ui->m_pScheduleFrame;
    // The day picker is built once and reused, so its connection to the editor is made only once.
    // Each opening passes the editor's current day id, which is 0 when no day is selected, and
    // places the picker under the copy button.
    if (!m_pDaySelect) {
        m_pDaySelect = new ScheduleDaySelect(this, m_bHoliday);
        connect(m_pDaySelect, &ScheduleDaySelect::SignalCheckedDay, week, &ScheduleFrame::OnCheckdDay);
    }
    m_pDaySelect->SetCurrentDay(week->GetCurrentDayId());
    m_pDaySelect->move(m_ui->m_pBtnCopy->mapToGlobal(QPoint(0, m_ui->m_pBtnCopy->height())));
    m_pDaySelect->show();
}

void ScheduleWidget::OnScenceSelected(bool bSel)
{
    // Remove and Copy act on the selected day, so both need a selection and an editable template.
    const bool enable = bSel && m_bEditable;
    m_ui->m_pBtnRemove->setEnabled(enable);
    m_ui->m_pBtnCopy->setEnabled(enable);
}

void ScheduleWidget::OnEditTemplate() {}

void ScheduleWidget::ReturnToSelectionMode() {}

void ScheduleWidget::SaveCurrentTemplate()
{
    // A template the user may not edit is never written back, whatever the
    // editor's modified flags say (delete all marks read-only days too).
    const int index = IndexOf(m_iCurTemplate);
    if (!IsEditableId(m_iCurTemplate) || index < 0 || index >= m_listTemplates.size()) {
        return;
    }
    m_listTemplates[index] = m_ui->m_pScheduleFrame->GetData();
    // The flag marks this slot for GetModifiedTempData; OnConfirm looks at every flag but the
    // last.
    m_listModified[index] = true;
}

void ScheduleWidget::OnConfirm()
{
    // The customized template's slots are hidden and cannot be renamed, so name validation is
    // skipped for it; for the others, a bad name keeps the dialog open.
    if (m_iCurTemplate != kCustomTemplateId && !SaveTemplateName()) {
        return;
    }
    ScheduleFrame* week = m_ui->m_pScheduleFrame;
    if (week->IsModified()) {
        // The question is asked only for an edited customized week that matches no stored
        // template. Answer 1 copies it to a user slot before the custom week itself is saved.
        if (m_iCurTemplate == kCustomTemplateId && !m_listTemplates.isEmpty() &&
            !m_listTemplates.contains(week->GetData())) {
            const int answer = CWarningDlg::CheckMessageInfo(
                tr("Information"), tr("Customized template was modified, do you want to save as schedule template?"),
                this);
            if (answer == 1) {
                OnCustomizedTemplateSaveAs();
            }
        }
        SaveCurrentTemplate();
        // Only changes outside the last, customized slot count as template changes for the host; a
        // save-as above has flagged its user slot, so it is included.
        if (m_listModified.mid(0, m_listModified.size() - 1).contains(true)) {
            m_bTemplateModified = true;
        }
    }
    if (m_bTemplateModified) {
        emit SignalSaveTemplateModified();
        m_bTemplateModified = false;
    }
    if (m_bNameModified) {
        emit SignalSaveTempNameModified();
        m_bNameModified = false;
    }
    accept();
}

bool ScheduleWidget::SaveTemplateName()
{
    // Unchanged slots are skipped. A changed name is checked against the names as updated so far,
    // so swapping two names at once fails: renaming A and B to B and A rejects the first slot
    // because B is still taken. m_bNameModified stays set even when validation then fails.
    QList<QString> names = m_listTemplateNames;
    for (int i = 0; i < m_ui->slotFrames.size(); ++i) {
        CRadioEditComb* slot = m_ui->slotFrames[i];
        const QString text = slot->GetText();
        if (text == m_listTemplateNames[i]) {
            continue;
        }
        m_bNameModified = true;
        if (text.trimmed().isEmpty()) {
            slot->ShowTooltip(tr("Template name cannot be empty."));
            slot->SetFocus();
            return false;
        }
        if (names.contains(text)) {
            slot->ShowTooltip(tr("Template name already exist."));
            slot->SetFocus();
            return false;
        }
        names[i] = text;
    }
    if (m_bNameModified) {
        // Names are copied for every slot but the customized one.
        for (int i = 0; i < kCustomIndex; ++i) {
            m_listTemplateNames[i] = m_ui->slotFrames[i]->GetText();
        }
    }
    return true;
}

bool ScheduleWidget::TemplateNameModified()
{
    // The customized slot is left out, as OnConfirm never validates its name.
    for (int i = 0; i < kCustomIndex; ++i) {
        if (m_ui->slotFrames[i]->GetText() != m_listTemplateNames[i]) {
            return true;
        }
    }
    return false;
}

void ScheduleWidget::OnCloseClicked()
{
    const bool renamed = TemplateNameModified();
    if (m_ui->m_pScheduleFrame->IsModified() || m_bTemplateModified || renamed) {
        const int answer = CWarningDlg::CheckMessageInfo(
            tr("Information"), tr("Template was modified, do you want to exit without saving it?"), this);
        // Answer 0 keeps the dialog open; any other answer closes it without saving names or
        // templates.
        if (answer == 0) {
            return;
        }
    }
    reject();
}

void ScheduleWidget::OnCancleClicked() { reject(); }

void ScheduleWidget::CancleTemplateEdit()
{
    // Restores the weeks to those from construction or AddScheduleTemplate and resets the user
    // slots' labels to the stored names; fixed slots cannot be renamed, so they are skipped.
    m_listTemplates = m_listOrigTemplates;
    m_bTemplateModified = false;
    for (int i = m_iFixedTemplateNum; i < kCustomIndex; ++i) {
        if (m_ui->slotFrames[i]->GetText() != m_listTemplateNames[i]) {
            m_ui->slotFrames[i]->SetText(m_listTemplateNames[i]);
        }
    }
}

int ScheduleWidget::GetEmptyTemplate() const
{
    // Only user slotFrames take a saved week: a fixed slot stays as the host gave it.
    const ScheduleWeek empty = EmptyWeek();
    // The last entry, the customized week, is never a target.
    for (int i = m_iFixedTemplateNum; i < m_listTemplates.size() - 1; ++i) {
        if (m_listTemplates[i] == empty) {
            return i;
        }
    }
    return -1;
}

void ScheduleWidget::OnCustomizedTemplateSaveAs()
{
    // OnConfirm also calls this directly, and there sender() is the confirm button, so only the
    // save-as button emits here. A week that matches only the customized entry itself is not a
    // duplicate.
    const bool fromButton = sender() == m_ui->m_pBtnSaveAs;
    const ScheduleWeek week = m_ui->m_pScheduleFrame->GetData();
    const int same = m_listTemplates.indexOf(week);
    if (same != -1 && same != m_listTemplates.size() - 1) {
        ShowNotice(tr("The same template is existed."));
        return;
    }
    int target = GetEmptyTemplate();
    if (target < 0) {
        // Every user slot holds a week: overwrite the first only when the user agrees.
        target = m_iFixedTemplateNum;
        const int answer = CWarningDlg::CheckMessageInfo(
            tr("Information"),
            tr("No schedule template is empty. Do you want to overwrite %1?").arg(m_listTemplateNames.value(target)),
            this);
        if (answer != 1) {
            return;
        }
    }
    m_listTemplates[target] = week;
    m_listModified[target] = true;
    ShowNotice(tr("The customized template has been saved as %1.").arg(m_listTemplateNames.value(target)));
    if (fromButton) {
        emit SignalSaveTemplateModified();
    }
}

void ScheduleWidget::ShowNotice(const QString& text)
{
    struInfoTipsData tip;
    tip.strInfo = text;
    tip.iType = 0;
    // The notice follows the dialog's parent window.
    tip.pFollowWidget = GetParentWindow(this);
    CInfoDlg::ShowInformationAtScreenRightBottom_V3(tip);
}

ScheduleFrame* ScheduleWidget::WeekEditor() const { return m_ui->m_pScheduleFrame; }

CRadioEditComb* ScheduleWidget::Slot(int index) const { return m_ui->slotFrames.value(index); }

CPushButton* ScheduleWidget::ToolButton(const char* objectName) const
{
    const QString name = QString::fromLatin1(objectName);
    for (CPushButton* button :
         {m_ui->m_pBtnContinuous, m_ui->m_pBtnEvent, m_ui->m_pBtnCommand, m_ui->m_pBtnReserved, m_ui->m_pBtnRemove,
          m_ui->m_pBtnEmpty, m_ui->m_pBtnCopy, m_ui->m_pBtnSaveAs, m_ui->m_pBtnEditTemp}) {
        if (button->objectName() == name) {
            return button;
        }
    }
    // The type buttons lose their object names to the selection mark.
    if (name == QLatin1String("m_pBtnContinuous"))
        return m_ui->m_pBtnContinuous;
    if (name == QLatin1String("m_pBtnEvent"))
        return m_ui->m_pBtnEvent;
    if (name == QLatin1String("m_pBtnCommand"))
        return m_ui->m_pBtnCommand;
    if (name == QLatin1String("m_pBtnReserved"))
        return m_ui->m_pBtnReserved;
    return nullptr;
}

QString ScheduleWidget::CheckInvariants() const
{
    // Returns the first broken rule as text; when all hold, it returns the week editor's own
    // check. The rules are: kTemplateCount entries in each list, DayCount days per template, a
    // known current id, the same editability in the id, the dialog and the editor, and fixed
    // templates never written.
    if (m_listTemplates.size() != kTemplateCount || m_listModified.size() != kTemplateCount ||
        m_listTemplateNames.size() != kTemplateCount) {
        return QStringLiteral("template, flag or name list is not twelve long");
    }
    for (const ScheduleWeek& week : m_listTemplates) {
        if (week.size() != DayCount()) {
            return QStringLiteral("a template has %1 days, not %2").arg(week.size()).arg(DayCount());
        }
    }
    if (!(m_iCurTemplate == -1 || (m_iCurTemplate >= 0 && m_iCurTemplate < kCustomIndex) ||
          m_iCurTemplate == kCustomTemplateId)) {
        return QStringLiteral("current template id %1").arg(m_iCurTemplate);
    }
    if (m_iCurTemplate >= 0 && m_bEditable != IsEditableId(m_iCurTemplate)) {
        return QStringLiteral("editor editable %1 for template %2").arg(m_bEditable).arg(m_iCurTemplate);
    }
    if (m_ui->m_pScheduleFrame->IsEditable() != m_bEditable) {
        return QStringLiteral("week editor editability differs from the dialog's");
    }
    for (int i = 0; i < m_iFixedTemplateNum; ++i) {
        if (m_listModified[i] || m_listTemplates[i] != m_listOrigTemplates[i]) {
            return QStringLiteral("fixed template %1 was written").arg(i);
        }
    }
    return m_ui->m_pScheduleFrame->CheckInvariants();
}

}  // namespace Pellix

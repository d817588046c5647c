/*
 * Runs the tool strip under one play window: each button click becomes a sub-tool code sent out
 * with the window index through SigSubToolBtns, after mode-specific handling and one usage pick.
 * The four pop-ups (volume, quality list, picture parameters, zoom tip) are built on first use,
 * placed from BarOrigin above their buttons, and fed values the page stored before they existed.
 * SetToolMode decides which buttons show and whether picks use the playback or the preview ids.
 * Talk clicks share one global stamp, so a click on any bar throttles every bar.
 */
#include "CSubToolBar.h"

#include "CPickMgr.h"
#include "CPublicConfig.h"
#include "CVideoParam.h"
#include "CVideoSetting.h"
#include "CVolumeDlg.h"
#include "QtDigZoomInTip.h"
#include "screenplace/ScreenPlace.h"
#include "tressic/Tressic.h"
#include "ui_CSubToolBar.h"
#include "win32/Clock.h"

#include <QDebug>
#include <QToolButton>

namespace {

const char kSoundOnIcon[] = ":/playtool/nor/image/playtool/nor/ic_quol-voice_nor.png";
const char kMutedIcon[] = ":/playtool/nor/image/playtool/nor/ic_quol-mute_nor.png";
const char kPreviewBit[] = "previewBit";
const char kPlaybackBit[] = "playbackBit";
constexpr int kQualityRowHeight = 32;

// Preview pick and playback pick of each code.
struct Picks {
    int preview;
    int playback;
};
// Maps a sub-tool code to its usage pick ids: the preview id, and the id recorded while the bar is
// in a playback mode. Codes without an entry, such as the video-parameter code, fall to {9, 9}.
Picks PicksOf(int code)
{
    switch (code) {
    case CSubToolBar::SUBTOOL_FISHEYE_E:
        return {1, 41};
    case CSubToolBar::SUBTOOL_SOUND_E:
        return {2, 42};
    case CSubToolBar::SUBTOOL_SNAP_E:
        return {3, 43};
    case CSubToolBar::SUBTOOL_RECORD_E:
        return {4, 44};
    case CSubToolBar::SUBTOOL_TALK_E:
        return {5, 5};
    case CSubToolBar::SUBTOOL_INSTANT_E:
        return {6, 6};
    case CSubToolBar::SUBTOOL_ZOOM_E:
        return {7, 45};
    case CSubToolBar::SUBTOOL_QUALITY_E:
        return {8, 8};
    default:
        return {9, 9};
    }
}

// Read once at start-up: the talk stamp counts from here.
const uint64_t g_programStart = win32::GetTickCount64();
// The last talk click of any bar, in milliseconds since the program started.
int64_t g_lastTalkMs = 0;

} // namespace

// Wraps with the unsigned subtraction and is then cast; while the tick count only grows, the
// result counts up from 0 at start-up.
int64_t CSubToolBar::ProgramMs()
{
    return int64_t(win32::GetTickCount64() - g_programStart);
}

uint64_t CSubToolBar::ProgramStartTick()
{
    return g_programStart;
}

CSubToolBar::CSubToolBar(QWidget *parent, int nWndIndex)
    : QWidget(parent), ui(std::make_unique<Ui::CSubToolBar>()), m_wndIndex(nWndIndex)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    // Does nothing on a child widget; kept for a bar that becomes a window.
    setWindowOpacity(0.7);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowOpacity(0.7);
    setAutoFillBackground(true);

    // Queued, so the slot runs after the click has toggled a checkable button and isChecked
    // already gives the new state. Buttons outside m_buttons are connected too but ignored by the
    // slot.
    for (QToolButton *button : findChildren<QToolButton *>())
        connect(button, &QToolButton::clicked, this, &CSubToolBar::slotSubToolBtns, Qt::QueuedConnection);
    struct Entry {
        QToolButton *button;
        int code;
        int previewBit;
        int playbackBit;
    };
    // Each button's code and its bits in the page's preview and playback hide masks; a playback
    // bit of 0 marks a button that no playback mode shows.
    const Entry entries[] = {
        {ui->tBtn_Fec, SUBTOOL_FISHEYE_E, 1, 1},
        {ui->tBtn_sub_sound, SUBTOOL_SOUND_E, 2, 2},
        {ui->tBtn_sub_Snap, SUBTOOL_SNAP_E, 4, 4},
        {ui->tBtn_sub_record, SUBTOOL_RECORD_E, 8, 8},
        {ui->tBtn_sub_talk, SUBTOOL_TALK_E, 16, 0},
        {ui->tBtn_sub_instancePlay, SUBTOOL_INSTANT_E, 32, 0},
        {ui->tBtn_sub_fangda, SUBTOOL_ZOOM_E, 64, 16},
        {ui->tBtn_sub_videoLevel, SUBTOOL_QUALITY_E, 128, 0},
        {ui->tBtn_sub_videoParam, SUBTOOL_VIDEOPARAM_E, 256, 0},
    };
    for (const Entry &e : entries) {
        // Keyed by the button as a QObject, so slotSubToolBtns can look up sender() directly.
        m_buttons.insert(e.button, e.code);
        e.button->setProperty(kPreviewBit, e.previewBit);
        e.button->setProperty(kPlaybackBit, e.playbackBit);
    }
    ui->tBtn_Fec->setToolTip(QStringLiteral("鱼眼播放"));
    for (QToolButton *button : {ui->tBtn_sub_fangda, ui->tBtn_sub_record, ui->tBtn_sub_talk, ui->tBtn_Fec})
        button->setCheckable(true);
    // m_soundIcon starts at -1, so this first call always sets the style sheet.
    SetSoundIcon(CPublicConfig::GetInstance()->IsOpenSound());

    // The pop-ups are made when first opened: every play window has a bar,
    // and a grid of them is built while the page waits for its answers.
    m_popupParent = parent;
    m_playback = false;
}

// Builds the volume pop-up once, as a child of the bar's parent, and applies the stored volume
// unless it is still -1. SigSeekVolume is both handled here and passed on unchanged.
CVolumeDlg *CSubToolBar::VolumePopup()
{
    if (!m_volume) {
        m_volume = new CVolumeDlg(m_popupParent);
        m_volume->hide();
        if (m_volumeValue >= 0)
            m_volume->SetValue(m_volumeValue);
        connect(m_volume, &CVolumeDlg::SigSeekVolume, this, &CSubToolBar::SlotSeekVolume);
        connect(m_volume, &CVolumeDlg::SigSeekVolume, this, &CSubToolBar::SigSeekVolume);
        connect(m_volume, &CVolumeDlg::SigReportVolumeStatus, this, &CSubToolBar::SigReportVolumeStatus);
    }
    return m_volume;
}

// Made without a parent, so the destructor deletes it; a quality list stored before the first call
// is applied when it is built.
CVideoSetting *CSubToolBar::QualityPopup()
{
    if (!m_quality) {
        m_quality = new CVideoSetting;
        m_quality->hide();
        if (!m_qualityList.empty())
            m_quality->SetLevels(m_qualityList);
        connect(m_quality, &CVideoSetting::SigVideoBtns, this, &CSubToolBar::SlotVideoLevel);
    }
    return m_quality;
}

CVideoParam *CSubToolBar::VideoParamPopup()
{
    if (!m_videoParam) {
        m_videoParam = new CVideoParam;
        m_videoParam->hide();
        connect(m_videoParam, &CVideoParam::SigVideoParam, this, &CSubToolBar::SigVideoParam);
    }
    return m_videoParam;
}

QtDigZoomInTip *CSubToolBar::ZoomTip()
{
    if (!m_zoomTip) {
        m_zoomTip = new QtDigZoomInTip;
        m_zoomTip->hide();
    }
    return m_zoomTip;
}

// The quality, parameter and zoom pop-ups have no parent and are deleted here. The volume pop-up
// is deleted only when it has no parent; otherwise its parent owns it, and the QPointer is null if
// that parent has already destroyed it.
CSubToolBar::~CSubToolBar()
{
    delete m_quality;
    delete m_videoParam;
    delete m_zoomTip;
    if (m_volume && !m_volume->parent())
        delete m_volume.data();
}

void CSubToolBar::SetSoundIcon(bool on)
{
    // A style sheet is parsed and the button re-polished on each set: only
    // on a change, since every play state and volume report lands here.
    if (m_soundIcon == (on ? 1 : 0))
        return;
    m_soundIcon = on ? 1 : 0;
    ui->tBtn_sub_sound->setStyleSheet(
        QStringLiteral("QToolButton{image:url(%1);}QToolButton:hover{background:#303030;}")
            .arg(QLatin1String(on ? kSoundOnIcon : kMutedIcon)));
}

// Ignores senders that are not mapped buttons. Zoom records its pick in ZoomFollowUp; every other
// code records one pick from PicksOf, in the set chosen by m_playback. A dropped talk click
// returns before any pick or signal.
void CSubToolBar::slotSubToolBtns()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    auto it = m_buttons.find(sender());
    if (!button || it == m_buttons.end())
        return;
    const int code = it.value();
    bool bPress = false;
    switch (code) {
    case SUBTOOL_SOUND_E: {
        CVolumeDlg *volume = VolumePopup();
        // Toggles the pop-up; PlaceVolume needs the pop-up made, which VolumePopup has just
        // ensured.
        volume->setVisible(!volume->isVisible());
        PlaceVolume();
        break;
    }
    case SUBTOOL_RECORD_E:
        bPress = button->isChecked();
        TressicLog(TRESSIC_INFO, "OpCountTimes", "[%s (%d)] : qxw SUBTOOL_RECORD_E", "CSubToolBar::slotSubToolBtns",
                   493);
        break;
    case SUBTOOL_TALK_E:
        if (!Talk(button, bPress))
            return;
        break;
    case SUBTOOL_ZOOM_E:
    case SUBTOOL_FISHEYE_E:
        bPress = button->isChecked();
        break;
    default:
        break;
    }
    if (code == SUBTOOL_ZOOM_E) {
        ZoomFollowUp();
    } else {
        const Picks picks = PicksOf(code);
        CPickMgr::GetInstance()->AddPick(m_playback ? picks.playback : picks.preview);
    }
    emit SigSubToolBtns(code, bPress, m_wndIndex);
    update();
}

// Drops a click that comes less than kTalkQuietMs after the previous one, and restamps on every
// click, dropped or not. For example, clicks at 10000 and 11500 ms: the second is dropped and the
// next one passes only from 14500. At start the stamp is 0, so a click in the first 3000 ms is
// dropped as well.
bool CSubToolBar::Talk(QToolButton *button, bool &bPress)
{
    const int64_t now = ProgramMs();
    const bool quiet = now - g_lastTalkMs >= kTalkQuietMs;
    g_lastTalkMs = now;
    const bool asked = button->isChecked();
    // The button shows the talk state that the main window confirms, also
    // after a dropped click.
    button->setChecked(!asked);
    if (!quiet)
        return false;
    SetVolumeState(false, 0);
    // The state the user asked for, taken before the undo, is what goes out in SigSubToolBtns.
    bPress = asked;
    return true;
}

// Shows the zoom tip only when the config enables it and the zoom button is checked, and always
// records the zoom pick (45 in playback, 7 in preview).
void CSubToolBar::ZoomFollowUp()
{
    if (CPublicConfig::GetInstance()->IsDigZoomInTip() && ui->tBtn_sub_fangda->isChecked()) {
        QtDigZoomInTip *tip = ZoomTip();
        const QPoint g = BarOrigin();
        tip->move(g.x() + ui->tBtn_sub_fangda->x() - 108 - tip->width() / 2, g.y() - tip->height());
        tip->show();
    }
    CPickMgr::GetInstance()->AddPick(m_playback ? 45 : 7);
}

// Maps pos() through screenplace::MapToScreen, then takes off the bar's own y offset.
QPoint CSubToolBar::BarOrigin() const
{
    QPoint g = screenplace::MapToScreen(*this, pos());
    g.ry() -= y();
    return g;
}

// Centres the pop-up near the sound button with its bottom edge on the bar origin; m_volume must
// already exist, so call only after VolumePopup.
void CSubToolBar::PlaceVolume()
{
    const QPoint g = BarOrigin();
    m_volume->move(g.x() + ui->tBtn_sub_sound->x() + 16 - m_volume->width() / 2, g.y() - m_volume->height());
}

// Same placement rule for the parameter pop-up; call only after VideoParamPopup has made it.
void CSubToolBar::PlaceVideoParam()
{
    const QPoint g = BarOrigin();
    m_videoParam->move(g.x() + ui->tBtn_sub_videoParam->x() - 88 - m_videoParam->width() / 2,
                       g.y() - m_videoParam->height());
}

// Modes 1 and 4 are playback layouts and filter buttons by the playback hide mask; mode 3 and any
// other value use the preview mask. Mode 4 differs from 1 only in also hiding zoom. m_playback set
// here chooses the pick ids in slotSubToolBtns and ZoomFollowUp.
void CSubToolBar::SetToolMode(int mode)
{
    QToolButton *const all[] = {ui->tBtn_Fec,        ui->tBtn_sub_sound,      ui->tBtn_sub_Snap,
                                ui->tBtn_sub_record, ui->tBtn_sub_talk,       ui->tBtn_sub_instancePlay,
                                ui->tBtn_sub_fangda, ui->tBtn_sub_videoLevel, ui->tBtn_sub_videoParam};
    CPublicConfig *config = CPublicConfig::GetInstance();
    auto asPreview = [config](QToolButton *b) {
        b->setVisible(config->IsPreviewItemShown(b->property(kPreviewBit).toInt()));
    };
    auto asPlayback = [config](QToolButton *b) {
        b->setVisible(config->IsPlaybackItemShown(b->property(kPlaybackBit).toInt()));
    };
    auto hideAll = [](std::initializer_list<QToolButton *> buttons) {
        for (QToolButton *b : buttons)
            b->hide();
    };
    switch (mode) {
    case 1:
        hideAll({ui->tBtn_sub_talk, ui->tBtn_sub_instancePlay, ui->tBtn_sub_videoLevel, ui->tBtn_sub_videoParam});
        for (QToolButton *b :
             {ui->tBtn_Fec, ui->tBtn_sub_sound, ui->tBtn_sub_Snap, ui->tBtn_sub_record, ui->tBtn_sub_fangda})
            asPlayback(b);
        m_playback = true;
        break;
    case 3:
        // The fisheye view replaces the surface that instant playback and
        // digital zoom act on.
        hideAll({ui->tBtn_sub_instancePlay, ui->tBtn_sub_fangda, ui->tBtn_sub_videoLevel, ui->tBtn_sub_videoParam});
        for (QToolButton *b :
             {ui->tBtn_Fec, ui->tBtn_sub_sound, ui->tBtn_sub_Snap, ui->tBtn_sub_record, ui->tBtn_sub_talk})
            asPreview(b);
        m_playback = false;
        break;
    case 4:
        hideAll({ui->tBtn_sub_talk, ui->tBtn_sub_instancePlay, ui->tBtn_sub_fangda, ui->tBtn_sub_videoLevel,
                 ui->tBtn_sub_videoParam});
        for (QToolButton *b : {ui->tBtn_Fec, ui->tBtn_sub_sound, ui->tBtn_sub_Snap, ui->tBtn_sub_record})
            asPlayback(b);
        m_playback = true;
        break;
    default:
        for (QToolButton *b : all)
            asPreview(b);
        m_playback = false;
        break;
    }
}

// Stores the volume even before the pop-up exists, so VolumePopup can apply it later.
void CSubToolBar::SetVolumeState(bool bOpen, int iVolume)
{
    m_volumeValue = iVolume;
    if (m_volume)
        m_volume->SetValue(iVolume);
    SetSoundIcon(bOpen);
}

// An empty list falls back to the four levels 0 to 3. Both the pop-up and ShowQualityPopup use the
// stored list.
void CSubToolBar::SetQualityList(std::map<int, QString> levels)
{
    if (levels.empty())
        levels = {{0, QStringLiteral("流畅")},
                  {1, QStringLiteral("均衡")},
                  {2, QStringLiteral("高清")},
                  {3, QStringLiteral("超清")}};
    m_qualityList = levels;
    if (m_quality)
        m_quality->SetLevels(m_qualityList);
}

void CSubToolBar::ShowQualityPopup()
{
    CVideoSetting *quality = QualityPopup();
    const QPoint g = BarOrigin();
    // The pop-up's height is 32 pixels per level, matching the row height in CVideoSetting, so it
    // sits on the bar: four levels put its top 128 pixels above the bar origin.
    quality->move(g.x() + ui->tBtn_sub_videoLevel->x() + 5 - quality->width() / 2,
                  g.y() - kQualityRowHeight * int(m_qualityList.size()));
    quality->show();
}

// -1 shows the generic label; any value other than -1 to 3 leaves the button text empty.
void CSubToolBar::SetQualityText(int level)
{
    QString text;
    switch (level) {
    case -1:
        text = tr("清晰度");
        break;
    case 0:
        text = tr("Noraml");
        break;
    case 1:
        text = tr("Better");
        break;
    case 2:
        text = tr("High");
        break;
    case 3:
        text = tr("Live");
        break;
    default:
        break;
    }
    ui->tBtn_sub_videoLevel->setText(text);
}

// Fills the pop-up and then toggles it, so a call while it is already open fills it and closes it.
void CSubToolBar::ShowVideoParam(stVideoParam param)
{
    VideoParamPopup()->SetParam(param);
    ToggleVideoParamPopup();
}

void CSubToolBar::ToggleVideoParamPopup()
{
    CVideoParam *videoParam = VideoParamPopup();
    videoParam->setVisible(!videoParam->isVisible());
    PlaceVideoParam();
}

void CSubToolBar::SetRecordChecked(bool checked)
{
    ui->tBtn_sub_record->setChecked(checked);
}

void CSubToolBar::SetTalkChecked(bool checked)
{
    ui->tBtn_sub_talk->setChecked(checked);
}

void CSubToolBar::SetFisheyeChecked(bool checked)
{
    ui->tBtn_Fec->setChecked(checked);
}

// Checking also runs ZoomFollowUp, which shows the tip and records a zoom pick; unchecking does
// neither.
void CSubToolBar::SetZoomChecked(bool bChecked)
{
    ui->tBtn_sub_fangda->setChecked(bChecked);
    if (bChecked)
        ZoomFollowUp();
}

bool CSubToolBar::IsPopupShown() const
{
    return (m_videoParam && m_videoParam->isVisible()) || (m_quality && m_quality->isVisible()) ||
           (m_volume && m_volume->isVisible());
}

void CSubToolBar::ShowBar()
{
    qDebug() << "show::class name:" << metaObject()->className();
    show();
}

// The zoom tip points at this bar, so the bar refuses to hide while the tip is visible.
void CSubToolBar::HideBar()
{
    // The zoom tip points at this bar: it stays while the tip is open.
    if (m_zoomTip && m_zoomTip->isVisible())
        return;
    hide();
    qDebug() << "hide::class name:" << metaObject()->className();
}

void CSubToolBar::SlotSeekVolume(int value)
{
    // Non-positive values show the muted icon and are reported as 0.
    if (value <= 0) {
        SetSoundIcon(false);
        value = 0;
    } else if (value <= 100) {
        SetSoundIcon(true);
        value = 100;
    }
    emit SigshowVolueLabel(value);
}

void CSubToolBar::SlotVideoLevel(int level)
{
    emit SigVideoBtns(level);
}

void CSubToolBar::resizeEvent(QResizeEvent *event)
{
    setAutoFillBackground(true);
    QWidget::resizeEvent(event);
}

void CSubToolBar::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

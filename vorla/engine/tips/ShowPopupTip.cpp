#include "ShowPopupTip.h"

#include "garrow/GarrowInterface.h"
#include "screenplace/ScreenPlace.h"
#include "win32/CodePage.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <memory>

namespace {

// The reason on a line of its own: a line broken where the tip is full would
// cut the file's name at its dot.
const char kSettingNotSaved[] = "设置未能保存：\n%1";
// Longer than a notice: it says which file and why.
const int kSettingNotSavedTipMs = 6000;

// Kept for the life of the process and never destroyed: tips may still be up
// while static objects go away.
GarrowInterface *g_tip = nullptr;

GarrowInterface *TipInterface()
{
    if (g_tip)
        return g_tip;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return nullptr;
    g_tip = GarrowInterface::GetGarrowInterface();
    return g_tip;
}

// The interface of the tips placed at a point of their own.
GarrowInterface *PlacedTipInterface()
{
    static GarrowInterface *placed = nullptr;
    if (!placed && TipInterface())
        placed = GarrowInterface::GetGarrowInterface();
    return placed;
}

void ShowTipOn(GarrowInterface *tip, int kind, const QString &text, int milliseconds)
{
    if (!tip)
        return;
    const std::string local = win32::FromWide(win32::CP_ACP, text.toStdWString());
    tip->ShowTip(kind, "", "", local.c_str(), milliseconds);
}

void ShowTipOfKind(int kind, const QString &text, int milliseconds)
{
    ShowTipOn(TipInterface(), kind, text, milliseconds);
}

// The refused file by its name, its folders left to the log; the file
// refused is the settings file, its lock, or the link to it.
QString RefusedFileName(const win32::ProfileRefusal &refusal)
{
    const QString name = QFileInfo(QString::fromStdString(refusal.file)).fileName();
    return name.isEmpty() ? QStringLiteral("设置文件") : name + QLatin1Char(' ');
}

// What the user can act on, in their words: the technical reason (a path,
// the system's error text) is the log's.
QString RefusalReason(const win32::ProfileRefusal &refusal)
{
    const QString file = RefusedFileName(refusal);
    switch (refusal.kind) {
    case win32::ProfileRefusalKind::ReadOnly:
        return file + QStringLiteral("为只读，或当前账户无权写入");
    case win32::ProfileRefusalKind::HeldByOwnProgram:
        return file + QStringLiteral("正被当前账户的另一个程序占用");
    case win32::ProfileRefusalKind::HeldByOtherAccount:
        return file + QStringLiteral("的锁文件被其他账户占用");
    case win32::ProfileRefusalKind::UnsafeLink:
        return file + QStringLiteral("的链接来历不明，已拒绝写入");
    case win32::ProfileRefusalKind::StrayLock:
        return QStringLiteral("锁文件 ") + file + QStringLiteral("来历不明，可将其删除");
    case win32::ProfileRefusalKind::GroupShared:
        return file + QStringLiteral("由用户组共用，当前账户不在该组中");
    case win32::ProfileRefusalKind::Failed:
        break;
    }
    return file + QStringLiteral("无法写入");
}

} // namespace

void ShowPopupTip(const QString &text, int milliseconds)
{
    ShowTipOfKind(GarrowInterface::kTipInfo, text, milliseconds);
}

void ShowFailureTip(const QString &text, int milliseconds)
{
    ShowTipOfKind(GarrowInterface::kTipFailure, text, milliseconds);
}

void ShowFailureTipAt(const QString &text, int milliseconds, const QPoint &centre)
{
    GarrowInterface *tip = PlacedTipInterface();
    if (!tip)
        return;
    tip->SetTipPos(centre.x(), centre.y());
    ShowTipOn(tip, GarrowInterface::kTipFailure, text, milliseconds);
}

void ShowSettingNotSavedAt(const QWidget *place, const win32::ProfileRefusal &refusal)
{
    const QString text = QString::fromUtf8(kSettingNotSaved).arg(RefusalReason(refusal));
    // A window closed meanwhile (a dialog, a pop-up) keeps its place; a
    // hidden part of a window gives its place to the window.
    while (place && !place->isVisible() && !place->isWindow())
        place = place->parentWidget();
    if (!place) {
        ShowFailureTip(text, kSettingNotSavedTipMs);
        return;
    }
    // Where the X server has it: a window embedded in the host's is moved
    // with the host without a word to Qt.
    ShowFailureTipAt(text, kSettingNotSavedTipMs, screenplace::MapToScreen(*place, place->rect().center()));
}

std::function<void(const win32::ProfileRefusal &refusal)> SettingRefusalAt(QWidget *place)
{
    const QPointer<QWidget> guard(place);
    const auto said = std::make_shared<bool>(false);
    return [guard, said](const win32::ProfileRefusal &refusal) {
        if (*said || !guard)
            return;
        *said = true;
        ShowSettingNotSavedAt(guard, refusal);
    };
}

// A transient message tip for the play windows and the engine, shown through
// the message-tip layer at its default point.
#pragma once

#include "win32/Profile.h"

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

// Shows `text` for `milliseconds`. The tip interface is fetched on the first
// call that can have one and kept for the life of the process; while none can
// be had (no widget application or no screen) nothing is shown.
void ShowPopupTip(const QString &text, int milliseconds);

// The same in the look of a failure, for what the user asked for and did not
// get.
void ShowFailureTip(const QString &text, int milliseconds);

// The failure look, centred at `centre` (global), for a tip about one part of
// a dialog that the default point would cover. Its own tip interface, kept
// like the default one: the default point stays as it was.
void ShowFailureTipAt(const QString &text, int milliseconds, const QPoint &centre);

// The failure look over the middle of `place` (a window where it was last
// shown, a hidden part of a window: the first of its parents that is shown),
// for a setting the user changed there that the settings file refused:
// "设置未能保存：", the file's name and a short reason by the refusal's kind
// (read-only, held by another program or account, a planted link or lock).
// The technical reason is the log's, never shown.
void ShowSettingNotSavedAt(const QWidget *place, const win32::ProfileRefusal &refusal);

// A handler for the refused writes of one action of the user (a
// CPublicConfig::WriteRefused, called on the GUI thread): the first refusal
// is said at `place`, the others of the same action are not (one refused
// file refuses them all). Nothing once `place` has gone.
std::function<void(const win32::ProfileRefusal &refusal)> SettingRefusalAt(QWidget *place);

#pragma once

#include "pellix/PellixExport.h"

#include <QLocale>

class QTextCodec;

namespace Pellix {

// Codec the toolkit converts bytes with (and counts edit limits in).
PELLIX_EXPORT void InitGuiTextCodec(QTextCodec* codec);
PELLIX_EXPORT QTextCodec* GetGuiTextCodec();

// Locale of the calendars and the schedule editor.
PELLIX_EXPORT void InitGuiLocale(const QLocale& locale);
PELLIX_EXPORT QLocale GetGuiLocale();

}  // namespace Pellix

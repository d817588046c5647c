#pragma once

#include <QStringList>

class QWidget;

// What a user would see as broken on a gallery page: pictures that did not
// load, characters drawn as empty boxes, icon-font glyphs the icon font does
// not hold, texts in a serif fallback, table cells cut by a view that cannot
// scroll or running into each other. The gallery's screenshot run fails on
// any of them.
//
// One per process, on the GUI thread: it records Qt's warnings from Start()
// on (and still prints them).
class GalleryLookCheck {
public:
    // Starts recording warnings.
    static void Start();
    // Warnings so far that tell of a missing file, resource or glyph.
    static QStringList RecordedProblems();
    // Problems of `root` and its children as painted now.
    static QStringList ProblemsOf(const QWidget* root);
};

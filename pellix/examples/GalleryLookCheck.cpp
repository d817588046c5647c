/*
 * Checks a widget tree for visible faults in how it looks and collects them as readable messages.
 * Start() installs a Qt message handler once; it records warnings that report something missing
 * and passes every message on to the earlier handler. RecordedProblems() returns those records.
 * ProblemsOf() walks the root and each descendant visible relative to it. For each one it checks
 * for missing glyphs, a serif fallback face, icons that failed to load, mixed languages, and table
 * cell text that is cut off or clipped. The mutex-guarded globals are shared between the handler
 * and the callers.
 */
#include "GalleryLookCheck.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// Guards g_problems and g_started, because Qt may call the message handler from any thread.
QMutex g_mutex;
QStringList g_problems;
// The handler active before Start(), kept so that installing Record still lets every message
// through to it.
QtMessageHandler g_previous = nullptr;
bool g_started = false;

// Warnings that mean a file, a resource or a glyph the page needs is missing.
bool TellsOfSomethingMissing(const QString& message)
{
    static const QRegularExpression missing(
        QStringLiteral("Cannot open file|No such file|No file name specified|Cannot read|Could not (load|open|create)"
                       "|not found|missing glyph|Unable to (open|load)"),
        QRegularExpression::CaseInsensitiveOption);
    return missing.match(message).hasMatch();
}

void Record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Debug and info messages are never recorded, even when they match the pattern.
    if (type != QtDebugMsg && type != QtInfoMsg && TellsOfSomethingMissing(message)) {
        QMutexLocker lock(&g_mutex);
        g_problems << message;
    }
    if (g_previous) {
        g_previous(type, context, message);
    }
}

QString Describe(const QWidget* widget)
{
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) +
           (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
}

// The texts a widget shows.
QStringList TextsOf(const QWidget* widget)
{
    QStringList texts;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        // Rich text is converted to plain text first, so tag characters and entities are not
        // checked as glyphs or words.
        texts << (rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        texts << button->text();
    } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        texts << box->title();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // A placeholder counts too, since it is shown whenever the edit is empty.
        texts << edit->text() << edit->placeholderText();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
        }
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            texts << tabs->tabText(i);
        }
    }
    return texts;
}

// The Unicode Private Use Area, where icon fonts place their glyphs.
bool IsPrivateUse(uint ucs4) { return ucs4 >= 0xE000 && ucs4 <= 0xF8FF; }

// Characters drawn as boxes: no installed face has them. Icon-font glyphs
// (private use) must be in the widget's own face: a fallback would draw
// some other font's picture.
void CheckGlyphs(const QWidget* widget, QStringList* problems)
{
    // These metrics allow font merging, so a character counts as drawn if any installed face has
    // it. The metrics built with NoFontMerging see only the widget's own face.
    const QFontMetrics merged(widget->font());
    QFont alone = widget->font();
    alone.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics own(alone);
    for (const QString& text : TextsOf(widget)) {
        for (uint ucs4 : text.toUcs4()) {
            // Spaces and control characters draw no glyph, so checking them would only give false
            // reports.
            if (QChar::isSpace(ucs4) || QChar::category(ucs4) == QChar::Other_Control) {
                continue;
            }
            const bool drawn = IsPrivateUse(ucs4) ? own.inFontUcs4(ucs4) : merged.inFontUcs4(ucs4);
            if (!drawn) {
                *problems << QStringLiteral("%1: missing glyph U+%2 in \"%3\" (font %4)")
                                 .arg(Describe(widget))
                                 .arg(QString::number(ucs4, 16).toUpper().rightJustified(4, QLatin1Char('0')))
                                 .arg(text, QFontInfo(widget->font()).family());
            }
        }
    }
}

void CheckFace(const QWidget* widget, QStringList* problems)
{
    // A widget showing no text cannot show a wrong face, so it is skipped.
    if (TextsOf(widget).join(QString()).trimmed().isEmpty()) {
        return;
    }
    const QString face = QFontInfo(widget->font()).family();
    // The family the font resolved to is tested: a name like "X Serif" is reported, while "X Sans
    // Serif" contains "Sans" and passes.
    if (face.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
        !face.contains(QLatin1String("Sans"), Qt::CaseInsensitive)) {
        *problems << QStringLiteral("%1: text in the serif fallback %2 (asked for %3)")
                         .arg(Describe(widget), face, widget->font().family());
    }
}

// One language per text: a Chinese text with an English word in it (or the
// other way round) reads as an untranslated half. A widget that shows a
// sample of scripts on purpose says so with the property "galleryScriptSample".
void CheckLanguage(const QWidget* widget, QStringList* problems)
{
    if (widget->property("galleryScriptSample").toBool()) {
        return;
    }
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    for (const QString& text : TextsOf(widget)) {
        // A text is reported only when it has both a Han character and a run of three or more
        // Latin letters. "OK" inside Chinese text still passes.
        if (han.match(text).hasMatch() && word.match(text).hasMatch()) {
            *problems << QStringLiteral("%1: two languages in \"%2\"").arg(Describe(widget), text);
        }
    }
}

void CheckIcon(const QWidget* widget, QStringList* problems)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    // An icon that is set but gives no pixmap at the button's own icon size failed to load its
    // image.
    if (button && !button->icon().isNull() && button->icon().pixmap(button->iconSize()).isNull()) {
        *problems << QStringLiteral("%1: its icon did not load").arg(Describe(widget));
    }
}

// A table that cannot scroll shows every cell's text whole: inside the view
// and inside its own cell (not elided, nor running into the next one).
QRectF TextBox(const QRect& cell, const QFontMetricsF& metrics, const QString& text, Qt::Alignment alignment,
               int margin)
{
    const qreal width = metrics.horizontalAdvance(text);
    // Text with no horizontal alignment flag is centred. For a cell at left 0, width 100, and text
    // 40 wide, left is 30.
    qreal left = cell.left() + (cell.width() - width) / 2;
    if (alignment & Qt::AlignLeft) {
        left = cell.left() + margin;
    } else if (alignment & Qt::AlignRight) {
        // QRect::right() is one less than the edge, so +1 gives the real edge. Right-aligned text
        // 40 wide with margin 3 in that cell starts at 100 − 3 − 40 = 57.
        left = cell.right() + 1 - margin - width;
    }
    return QRectF(left, cell.top() + (cell.height() - metrics.height()) / 2, width, metrics.height());
}

void CheckCells(const QWidget* widget, QStringList* problems)
{
    const auto* view = qobject_cast<const QTableView*>(widget);
    if (!view || !view->model()) {
        return;
    }
    // Only a direction whose scroll bar is always off is checked; in the other directions the user
    // can scroll to the text.
    const bool fixedWidth = view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    const bool fixedHeight = view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    const QSize room = view->viewport()->size();
    // The text inset is the style's focus-frame margin plus one pixel.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || view->isRowHidden(row) || view->isColumnHidden(column)) {
                continue;
            }
            const QVariant font = index.data(Qt::FontRole);
            // A font from the model may set only some attributes, so the rest are taken from the
            // view's font before measuring.
            const QFontMetricsF metrics(font.isValid() ? font.value<QFont>().resolve(view->font()) : view->font());
            const QRect cell = view->visualRect(index);
            const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            const QRectF box = TextBox(cell, metrics, text, alignment, margin);
            // The view's edge is checked first, and the else makes each cell report at most one
            // problem. The box and the viewport size use the same viewport coordinates.
            if ((fixedWidth && box.right() > room.width()) || (fixedHeight && box.bottom() > room.height())) {
                *problems << QStringLiteral("%1: \"%2\" cut at the view's edge").arg(Describe(view), text);
            } else if (fixedWidth && metrics.horizontalAdvance(text) > cell.width() - 2 * margin) {
                *problems << QStringLiteral("%1: \"%2\" %3 its cell")
                                 .arg(Describe(view), text,
                                      view->textElideMode() == Qt::ElideNone ? QStringLiteral("runs out of")
                                                                             : QStringLiteral("is elided in"));
            }
        }
    }
}

}  // namespace

void GalleryLookCheck::Start()
{
    QMutexLocker lock(&g_mutex);
    // Install only once, so repeated calls cannot chain Record to itself as the previous handler.
    if (!g_started) {
        g_started = true;
        g_previous = qInstallMessageHandler(&Record);
    }
}

QStringList GalleryLookCheck::RecordedProblems()
{
    QMutexLocker lock(&g_mutex);
    // A copy is returned under the lock, so the caller can use it while the handler keeps adding.
    return g_problems;
}

QStringList GalleryLookCheck::ProblemsOf(const QWidget* root)
{
    QStringList problems;
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<QWidget*>()) {
        // Visibility is taken relative to the root, so the check also works while the root window
        // is not shown.
        if (child->isVisibleTo(root)) {
            widgets << child;
        }
    }
    for (const QWidget* widget : widgets) {
        CheckGlyphs(widget, &problems);
        CheckFace(widget, &problems);
        CheckIcon(widget, &problems);
        CheckLanguage(widget, &problems);
        CheckCells(widget, &problems);
    }
    return problems;
}

/*
 * Embeds Qt's own widget-based QFileDialog in CBaseDialog's titled frame, under a dark style
 * sheet, and shows its list through CFileListModel so sizes and times read in the program's
 * format. A single-shot timer with no delay gathers model changes, scrolling and viewport resizes
 * into one FitList pass, which widens the detail columns and the places pane to fit their
 * contents. Labels laid over the list viewports appear whenever the dialog's current folder cannot
 * be opened. Choose runs the frame modally and ends with the file dialog's own result.
 */
#include "brantel/CFileChooser.h"

#include "CFileListModel.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include <dirent.h>

namespace Brantel {

namespace {

// The title bar's height in pixels.
const int kTitleHeight = 35;
// The frame's size on creation.
const QSize kSize(820, 500);
// The side and bottom margin around the file dialog; its top margin is half of this.
const int kMargin = 12;

// The object names of the parts of Qt's file dialog.
const char kListName[] = "treeView";
const char kPlacesName[] = "sidebar";
const char kSplitterName[] = "splitter";
const char kIconListName[] = "listView";
// The overlay labels' object name, which the style sheet and the filter code can find.
const char kUnreadableLineName[] = "m_pUnreadableLine";

// Whether the folder's entries can be listed: Qt's model shows one it cannot
// read as an empty folder.
bool CanList(const QString &folder)
{
    // The folder counts as listable exactly when opendir succeeds on its name in the file system's
    // encoding.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

// The dark ground of the program's dialogs; white and light grey text on it,
// the accent blue for selections and the default button.
const char kStyleSheet[] = R"(
Brantel--CFileChooser { background-color: #333333; border: 1px solid #4a4a4a; }
QWidget { color: #ffffff; background-color: #333333; font-size: 13px; }
QWidget#m_pTitleBar { background-color: #2a2a2a; border-bottom: 1px solid #444444; }
QLabel { background: transparent; }
QLabel#m_pTitleLabel { font-size: 16px; font-weight: 500; }
QLineEdit, QComboBox {
    background-color: #262626; border: 1px solid #5a5a5a; border-radius: 2px; padding: 3px 6px;
    selection-background-color: #3569f4; selection-color: #ffffff;
}
QLineEdit:focus, QComboBox:focus { border-color: #3569f4; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox::down-arrow { image: url(:/brantel/image/arrow-down.svg); width: 12px; height: 12px; }
QAbstractItemView {
    background-color: #262626; alternate-background-color: #2c2c2c; border: 1px solid #4a4a4a;
    selection-background-color: #3569f4; selection-color: #ffffff; outline: 0;
}
QTreeView::item { padding: 0 6px; }
QHeaderView { background-color: #3d3d3d; }
QHeaderView::section { background-color: #3d3d3d; color: #ffffff; border: none; border-right: 1px solid #4a4a4a; padding: 4px 6px; }
QPushButton {
    background-color: #3d3d3d; border: 1px solid #777777; border-radius: 2px; padding: 5px 16px; min-width: 64px;
}
QPushButton:hover { background-color: #4d4d4d; }
QPushButton:default { background-color: #3569f4; border-color: #3569f4; }
QPushButton:default:hover { background-color: #5d87f6; }
QPushButton:disabled { color: rgba(255, 255, 255, 0.4); background-color: #333333; border-color: #555555; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 2px; padding: 2px; }
QToolButton:hover { background-color: #4d4d4d; }
QToolButton:disabled { background: transparent; }
QScrollBar { background-color: #2a2a2a; border: none; }
QScrollBar:vertical { width: 10px; }
QScrollBar:horizontal { height: 10px; }
QScrollBar::handle { background-color: #5a5a5a; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 24px; margin: 1px; }
QScrollBar::handle:horizontal { min-width: 24px; margin: 1px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
Brantel--CPushButton#m_pCloseBtn { background: transparent; border: none; min-width: 24px; padding: 0; }
Brantel--CPushButton#m_pCloseBtn:hover { background-color: #4d4d4d; }
)";

} // namespace

CFileChooser::CFileChooser(QWidget *parent, const QString &title)
    : CBaseDialog(parent), m_pFileDialog(new QFileDialog(GetSetUpUiWidget())), m_pFitTimer(new QTimer(this))
{
    setStyleSheet(StyleSheet());
    setTitleHeight(kTitleHeight);
    SetTitle(title);
    setModal(true);
    // Only the non-native dialog has the child widgets (treeView, sidebar, splitter, listView)
    // that the fitting and the overlays look up by name.
    m_pFileDialog->setOption(QFileDialog::DontUseNativeDialog);
    // As a plain widget the dialog sits inside the frame instead of opening its own window.
    m_pFileDialog->setWindowFlags(Qt::Widget);
    m_pFileDialog->setSizeGripEnabled(false);
    SetContentWnd(m_pFileDialog);
    m_pFileDialog->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin);
    // The file dialog's own buttons end it, the title bar's close button
    // rejects the frame.
    connect(m_pFileDialog, &QDialog::finished, this, &QDialog::done);
    // The proxy must be set before WatchForFitting, which connects to whatever model each view
    // holds at that moment.
    m_pFileDialog->setProxyModel(new CFileListModel(m_pFileDialog));
    resize(kSize);
    WatchForFitting();
    WatchForUnreadableFolders();
}

// Runs modally; a rejected or closed frame gives an empty list.
QStringList CFileChooser::Choose()
{
    // Returns nothing on cancel, even if files were selected.
    if (exec() != QDialog::Accepted)
        return QStringList();
    return m_pFileDialog->selectedFiles();
}

bool CFileChooser::eventFilter(QObject *watched, QEvent *event)
{
    // The list's or the places' room changed.
    if (event->type() == QEvent::Resize && qobject_cast<QAbstractItemView *>(watched->parent())) {
        // A resize only restarts the timer, so a drag of many resizes still fits once.
        m_pFitTimer->start();
        // Only the overlay labels living in the resized viewport are stretched to cover it again.
        for (QLabel *line : m_unreadableLines) {
            if (line->parentWidget() == watched)
                line->setGeometry(line->parentWidget()->rect());
        }
    }
    // The event always goes on to the base class, so the views still get their resizes.
    return CBaseDialog::eventFilter(watched, event);
}

void CFileChooser::showEvent(QShowEvent *event)
{
    CBaseDialog::showEvent(event);
    // The real viewport widths exist only once the dialog is shown, so this is the first fit that
    // counts.
    m_pFitTimer->start();
    // The starting folder is checked too, because no folder change has happened yet.
    ShowWhetherReadable();
}

void CFileChooser::WatchForUnreadableFolders()
{
    // There is one overlay per view, the detail tree and the icon list, and a view the dialog
    // lacks is skipped.
    for (const char *name : {kListName, kIconListName}) {
        auto *view = m_pFileDialog->findChild<QAbstractItemView *>(QLatin1String(name));
        if (!view)
            continue;
        // A label parented to the viewport draws over the rows and scrolls with nothing.
        auto *line = new QLabel(UnreadableFolderText(), view->viewport());
        line->setObjectName(QLatin1String(kUnreadableLineName));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        line->hide();
        // With this filter, eventFilter keeps the label the same size as the viewport.
        view->viewport()->installEventFilter(this);
        m_unreadableLines << line;
    }
    // Every way to another folder, the program's and the user's, sets the
    // model's root.
    if (auto *model = m_pFileDialog->findChild<QFileSystemModel *>())
        connect(model, &QFileSystemModel::rootPathChanged, this, &CFileChooser::ShowWhetherReadable);
    // directoryEntered covers the folder changes that the model's root signal might not report.
    connect(m_pFileDialog, &QFileDialog::directoryEntered, this, &CFileChooser::ShowWhetherReadable);
}

void CFileChooser::ShowWhetherReadable()
{
    // The check runs on the dialog's current folder, so all overlays turn on and off together.
    const bool readable = CanList(m_pFileDialog->directory().absolutePath());
    for (QLabel *line : m_unreadableLines) {
        // The geometry is set on every check as well, since a label can be shown before any resize
        // has reached it.
        line->setGeometry(line->parentWidget()->rect());
        line->setVisible(!readable);
    }
}

void CFileChooser::WatchForFitting()
{
    // Entries come and get their sizes, times and icons one by one, from
    // Qt's reader thread: one fit after each burst.
    m_pFitTimer->setSingleShot(true);
    // With no delay the timeout waits only for the pending events, and each start() within the
    // burst restarts it, so a burst fits once.
    m_pFitTimer->setInterval(0);
    connect(m_pFitTimer, &QTimer::timeout, this, &CFileChooser::FitList);
    auto *list = m_pFileDialog->findChild<QTreeView *>(QLatin1String(kListName));
    auto *places = m_pFileDialog->findChild<QListView *>(QLatin1String(kPlacesName));
    // The parameterless start overload takes signals of any argument list and ignores their
    // arguments.
    const auto fit = qOverload<>(&QTimer::start);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(list), static_cast<QAbstractItemView *>(places)}) {
        // A view that is missing or has no model yet gets no connections.
        if (!view || !view->model())
            continue;
        QAbstractItemModel *model = view->model();
        connect(model, &QAbstractItemModel::rowsInserted, m_pFitTimer, fit);
        connect(model, &QAbstractItemModel::dataChanged, m_pFitTimer, fit);
        connect(model, &QAbstractItemModel::layoutChanged, m_pFitTimer, fit);
        connect(model, &QAbstractItemModel::modelReset, m_pFitTimer, fit);
        // Rows scrolled into sight, and a scroll bar taking room.
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_pFitTimer, fit);
        view->viewport()->installEventFilter(this);
    }
    // A new folder refits even when its rows arrive without model signals.
    connect(m_pFileDialog, &QFileDialog::directoryEntered, m_pFitTimer, fit);
}

void CFileChooser::FitList()
{
    auto *list = m_pFileDialog->findChild<QTreeView *>(QLatin1String(kListName));
    if (list) {
        // QTreeView hides its column hint; it is QAbstractItemView's.
        const QAbstractItemView *view = list;
        QHeaderView *header = list->header();
        auto needed = [header, view](int column) {
            return std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        };
        int others = 0;
        for (int column = 0; column < header->count(); ++column) {
            // Hidden columns take no room, so they are left out of the sum.
            if (column == CFileListModel::kName || header->isSectionHidden(column))
                continue;
            const int width = needed(column);
            // A column the user widened keeps its width.
            if (header->sectionSize(column) < width)
                header->resizeSection(column, width);
            others += header->sectionSize(column);
        }
        if (!header->isSectionHidden(CFileListModel::kName))
            header->resizeSection(CFileListModel::kName,
                                  std::max(needed(CFileListModel::kName), list->viewport()->width() - others));
    }
    FitPlaces();
}

void CFileChooser::FitPlaces()
{
    auto *places = m_pFileDialog->findChild<QListView *>(QLatin1String(kPlacesName));
    auto *splitter = m_pFileDialog->findChild<QSplitter *>(QLatin1String(kSplitterName));
    // The places pane is fitted only when it is the splitter's first widget and a second pane
    // exists to give up room.
    if (!places || !splitter || splitter->count() < 2 || splitter->widget(0) != places)
        return;
    // The list's frame and scroll bar besides the widest place.
    const QAbstractItemView *view = places;
    // The widest place plus the difference between the pane and its viewport, which is the frame
    // and any scroll bar.
    const int needed = view->sizeHintForColumn(0) + places->width() - places->viewport()->width();
    QList<int> sizes = splitter->sizes();
    // A pane already wide enough is left as the user set it.
    if (sizes.at(0) >= needed)
        return;
    // The shortfall comes out of the second pane, which never goes below zero. With sizes 120 and
    // 700 and a need of 150, the result is 150 and 670.
    sizes[1] = std::max(0, sizes.at(1) - (needed - sizes.at(0)));
    sizes[0] = needed;
    splitter->setSizes(sizes);
}

QString CFileChooser::StyleSheet()
{
    // The sheet is ASCII only, so Latin-1 decoding keeps it intact.
    return QString::fromLatin1(kStyleSheet);
}

QString CFileChooser::UnreadableFolderText()
{
    return QStringLiteral("无法读取此文件夹，请选择其他文件夹");
}

} // namespace Brantel

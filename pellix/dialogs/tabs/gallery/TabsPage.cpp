// Gallery page: graphics tab bars (drag tabs along them, between them and out
// of them, pin tabs, overflow into the arrow's menu), the tab list strip and
// the tab widget.
#include "GalleryPage.h"

#include "pellix/dialogs/tabs/CTabListView.h"
#include "pellix/dialogs/tabs/CTabScene.h"
#include "pellix/dialogs/tabs/CTabView.h"
#include "pellix/dialogs/tabs/CTabWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <memory>

namespace {

using Pellix::CTabListView;
using Pellix::CTabScene;
using Pellix::CTabView;
using Pellix::CTabWidget;

// Stand-ins for the host's pictures, written once per run so the style sheet
// can name them.
QString StandInDir()
{
    // Static local: one temporary directory per run, made on the first call and destroyed with the
    // program's statics, so every picture shares it and equal names overwrite.
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    return dir->path();
}

// Draws into a transparent pixmap of the given size, ends the painter before saving so the file
// holds the finished drawing, and returns the path for url().
QString SavePicture(const QString& name, const QSize& size, const std::function<void(QPainter&, QRect)>& draw)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, pm.rect());
    painter.end();
    const QString path = StandInDir() + QLatin1Char('/') + name;
    pm.save(path);
    return path;
}

QString Fill(const QString& name, const QSize& size, const QColor& top, const QColor& bottom)
{
    return SavePicture(name, size, [top, bottom](QPainter& p, QRect r) {
        // The gradient runs from the top edge to the bottom edge, so the colour changes only down
        // the picture.
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        p.fillRect(r, gradient);
    });
}

QString Cross(const QString& name, const QColor& color)
{
    return SavePicture(name, QSize(12, 12), [color](QPainter& p, QRect r) {
        p.setPen(QPen(color, 1.6));
        // On the 12 by 12 rect the strokes run (2,2)-(9,9) and (9,2)-(2,9), an X inset two pixels.
        p.drawLine(r.topLeft() + QPoint(2, 2), r.bottomRight() - QPoint(2, 2));
        p.drawLine(r.topRight() + QPoint(-2, 2), r.bottomLeft() + QPoint(2, -2));
    });
}

QString Chevron(const QString& name, const QSize& size, const QColor& back, bool down)
{
    return SavePicture(name, size, [back, down](QPainter& p, QRect r) {
        p.fillRect(r, back);
        p.setPen(QPen(QColor(QStringLiteral("#f0f0f0")), 1.6));
        const QPointF c = QRectF(r).center();
        // Down gives a chevron pointing down, otherwise one pointing right, both drawn around the
        // centre.
        if (down) {
            p.drawPolyline(QPolygonF({c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)}));
        } else {
            p.drawPolyline(QPolygonF({c + QPointF(-2, -4), c + QPointF(2, 0), c + QPointF(-2, 4)}));
        }
    });
}

// The vertical bar fills only the selected tab (an unselected picture would
// fill every tab) and takes a downward arrow.
QString TabStyleSheet(bool vertical)
{
    // Arrow sizes swap between layouts, 41 by 17 vertical and 17 by 41 horizontal; the -v suffix
    // keeps both sets apart in the shared directory.
    const QSize arrowSize = vertical ? QSize(41, 17) : QSize(17, 41);
    const QString suffix = vertical ? QStringLiteral("-v.png") : QStringLiteral(".png");
    // Pellix--CTabView is the style-sheet spelling of Pellix::CTabView; every later piece is
    // appended inside this one rule.
    QString rules = QStringLiteral("Pellix--CTabView { border: none; background: #2b2e31;");
    auto url = [&rules](const char* property, const QString& path) {
        // Adds one qproperty entry naming the saved picture's path.
        rules += QStringLiteral(" qproperty-%1: url(%2);").arg(QLatin1String(property), path);
    };
    url("m_pmSel", Fill(QStringLiteral("sel.png"), QSize(40, 38), QColor("#4a5056"), QColor("#3a3e41")));
    // Only the horizontal bar gets an unselected fill and a separator line.
    if (!vertical) {
        url("m_pmUnSel", Fill(QStringLiteral("unsel.png"), QSize(40, 38), QColor("#2f3236"), QColor("#2b2e31")));
        url("m_pmTabLine", Fill(QStringLiteral("line.png"), QSize(2, 30), QColor("#44484c"), QColor("#44484c")));
    }
    url("m_pmClose", Cross(QStringLiteral("close.png"), QColor("#d0d0d0")));
    url("m_pmCloseHover", Cross(QStringLiteral("close-hover.png"), QColor("#fa3239")));
    url("m_pmUnSelArrowItem", Chevron(QStringLiteral("arrow") + suffix, arrowSize, QColor("#34383c"), vertical));
    url("m_pmHoverArrowItem", Chevron(QStringLiteral("arrow-hover") + suffix, arrowSize, QColor("#4a5056"), vertical));
    url("m_pmSelArrowItem", Chevron(QStringLiteral("arrow-sel") + suffix, arrowSize, QColor("#fa3239"), vertical));
    // The colours are given as plain values, and the brace closes the rule.
    rules += QStringLiteral(" qproperty-m_colorTabText: #a0a4a8; qproperty-m_colorSelTabText: #ffffff; }");
    return rules;
}

QIcon Dot(const QColor& color)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    // 18 by 14 at (3,5) leaves 3 pixels on each side and 5 above and below, centring the block in
    // 24 by 24.
    painter.drawRoundedRect(QRectF(3, 5, 18, 14), 3, 3);
    return QIcon(pm);
}

CTabView* MakeBar(QWidget* page, CTabScene* scene, const QStringList& texts, const QString& prefix)
{
    // Tab i gets colour i % 4, so a fifth tab reuses the first; its data is prefix plus index,
    // e.g. "row-2". Indexes taken from i assume the scene starts empty.
    const QColor colours[] = {QColor("#3c8dde"), QColor("#2fb36b"), QColor("#e0a030"), QColor("#c05ad0")};
    for (int i = 0; i < texts.size(); ++i) {
        scene->AddTab(Dot(colours[i % 4]), texts.at(i));
        scene->SetTabData(i, prefix + QString::number(i));
        scene->SetTabToolTip(i, texts.at(i));
    }
    scene->SetCurrentIndex(0);
    auto* view = new CTabView(scene, page);
    // The layout must already be set, since it picks the vertical or the horizontal sheet.
    view->setStyleSheet(TabStyleSheet(scene->GetLayoutDirect() == CTabScene::LayoutVertical));
    return view;
}

CTabListView* MakeTabList(QWidget* host)
{
    auto* list = new CTabListView(host);
    const struct {
        const char* text;
        QColor colour;
    } entries[] = {{"Live view", QColor("#3c8dde")},
                   {"Playback", QColor("#2fb36b")},
                   {"Event center", QColor("#e0a030")},
                   {"Device management", QColor("#c05ad0")}};
    int n = 0;
    for (const auto& entry : entries) {
        const QString normal =
            SavePicture(QStringLiteral("list%1.png").arg(n), QSize(24, 24), [&](QPainter& p, QRect r) {
                p.setPen(QPen(QColor("#888888"), 2));
                p.drawEllipse(QRectF(r).adjusted(4, 4, -4, -4));
            });
        const QString selected =
            SavePicture(QStringLiteral("list%1-sel.png").arg(n), QSize(24, 24), [&](QPainter& p, QRect r) {
                p.setBrush(entry.colour);
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRectF(r).adjusted(4, 4, -4, -4));
            });
        list->AddTab(normal, selected, QString::fromUtf8(entry.text));
        ++n;
    }
    // Matches the host's fixed height of 200.
    list->SetStableHeight(200);
    return list;
}

QWidget* MakeTabsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);

    auto* rowScene = new CTabScene(page);
    auto* rowView = MakeBar(page, rowScene,
                            {QStringLiteral("Lobby camera"), QStringLiteral("Parking"), QStringLiteral("Warehouse"),
                             QStringLiteral("Back door"), QStringLiteral("Roof")},
                            QStringLiteral("row-"));
    rowScene->SetTabFixed(0, true);
    rowScene->SetCloseBtnVisiable(0, false);
    rowView->setFixedHeight(40);
    rowView->setMinimumWidth(420);
    auto* outNote = new QLabel(QStringLiteral("Drag a tab out of a bar and drop it anywhere."), page);
    // GetDragOutTabData gives the data saved when the drag began, e.g. "Dragged out: row-2" for
    // the third row tab as first built.
    QObject::connect(rowScene, &CTabScene::SignalDragOutTabBar, outNote, [outNote, rowScene] {
        outNote->setText(QStringLiteral("Dragged out: %1").arg(rowScene->GetDragOutTabData().toString()));
    });
    // Close requests remove the tab at once, with no confirmation step.
    QObject::connect(rowScene, &CTabScene::SignalTabAboutToClose, rowScene, &CTabScene::RemoveTab);

    auto* columnScene = new CTabScene(page);
    // Set before MakeBar so that the vertical sheet is chosen.
    columnScene->SetLayoutDirect(CTabScene::LayoutVertical);
    // In a 44-high vertical tab the icon style puts the text below the tab.
    columnScene->SetTabStyle(CTabScene::TabTextOnly);
    auto* columnView = MakeBar(page, columnScene,
                               {QStringLiteral("Entrance"), QStringLiteral("Corridor"), QStringLiteral("Stairs"),
                                QStringLiteral("Garden"), QStringLiteral("Server room")},
                               QStringLiteral("column-"));
    columnView->setFixedSize(160, 190);
    QObject::connect(columnScene, &CTabScene::SignalTabAboutToClose, columnScene, &CTabScene::RemoveTab);
    // Both bars report into the same label.
    QObject::connect(columnScene, &CTabScene::SignalDragOutTabBar, outNote, [outNote, columnScene] {
        outNote->setText(QStringLiteral("Dragged out: %1").arg(columnScene->GetDragOutTabData().toString()));
    });

    auto* pin = new QCheckBox(QStringLiteral("Pin the current tab of the row"), page);
    QObject::connect(pin, &QCheckBox::toggled, rowScene,
                     [rowScene](bool on) { rowScene->SetTabFixed(rowScene->CurrentIndex(), on); });

    auto* listHost = new QWidget(page);
    listHost->setFixedSize(260, 200);
    listHost->setStyleSheet(QStringLiteral("background: #ffffff;"));
    // The list is parented to listHost, so the returned pointer is not kept.
    MakeTabList(listHost);

    auto* tabWidget = new CTabWidget(page);
    tabWidget->addTab(new QLabel(QStringLiteral("Recording schedule"), tabWidget), QStringLiteral("Schedule"));
    tabWidget->addTab(new QLabel(QStringLiteral("Alarm linkage"), tabWidget),
                      QStringLiteral("Alarm linkage and notification settings"));
    tabWidget->setMinimumSize(300, 120);

    // Two columns: bars, checkbox, note and tab widget span both; row 8 takes the leftover height
    // so the rows stay at the top.
    grid->addWidget(
        new QLabel(QStringLiteral("Horizontal bar (first tab pinned; overflow into the arrow's menu)"), page), 0, 0, 1,
        2);
    grid->addWidget(rowView, 1, 0, 1, 2);
    grid->addWidget(pin, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Vertical bar"), page), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Tab list (rest the pointer on it)"), page), 3, 1);
    grid->addWidget(columnView, 4, 0);
    grid->addWidget(listHost, 4, 1);
    grid->addWidget(outNote, 5, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tab widget"), page), 6, 0, 1, 2);
    grid->addWidget(tabWidget, 7, 0, 1, 2);
    grid->setRowStretch(8, 1);
    return page;
}

// Built during static initialisation, handing the page title and MakeTabsPage to
// GalleryPageRegistrar.
const GalleryPageRegistrar registrar("Tab bars", 32, &MakeTabsPage);

}  // namespace

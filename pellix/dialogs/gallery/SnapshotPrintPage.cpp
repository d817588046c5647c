// Gallery pages: the snapshot dialog on a sample picture (draw on it, drop
// picture files on it, save it) and the print capture dialog with a sample
// capture. Both are laid into the page; the buttons run them as windows.
#include "GalleryPage.h"

#include "pellix/dialogs/CPrintCaptureDialog.h"
#include "pellix/dialogs/CSnapShotDialog.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using namespace Pellix;

// A store camera's view drawn for the page: shelves, an aisle and a time stamp.
QString SampleCapture()
{
    // The gallery's own folder, removed when the gallery ends.
    static QTemporaryDir dir;
    const QString path = dir.filePath("sample-capture.jpg");
    if (QFile::exists(path)) {
        return path;
    }
    QImage image(960, 540, QImage::Format_RGB32);
    image.fill(QColor(58, 66, 78));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 380, 960, 160), QColor(120, 112, 100));
    const QColor shelf(196, 160, 110);
    for (int i = 0; i < 3; ++i) {
        painter.fillRect(QRect(60 + i * 300, 120, 220, 260), shelf.darker(100 + i * 15));
        for (int row = 0; row < 4; ++row) {
            painter.fillRect(QRect(70 + i * 300, 140 + row * 60, 200, 36), QColor(70 + row * 40, 120, 170 - row * 20));
        }
    }
    painter.setPen(Qt::white);
    painter.setFont(QFont("DejaVu Sans", 22));
    painter.drawText(QRect(20, 16, 600, 40), Qt::AlignLeft, "2026-12-14 09:30:00  Store 12 Aisle 3");
    painter.end();
    image.save(path, "jpg");
    return path;
}

// Gives the snapshot its picture when first shown: the picture is fitted to
// the laid-out dialog, as when a program opens it as a window.
class LoadWhenShown : public QObject {
public:
    LoadWhenShown(CSnapShotDialog* dialog, QString path) : QObject(dialog), m_path(std::move(path))
    {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_path.isEmpty()) {
            static_cast<CSnapShotDialog*>(watched)->SetSnapFile(m_path);
            m_path.clear();
        }
        return false;
    }

private:
    QString m_path;
};

template <class Dialog> Dialog* Embedded(Dialog* dialog)
{
    dialog->setWindowFlags(Qt::Widget);
    return dialog;
}

QWidget* MakeSnapshotPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* open = new QPushButton("Open as a window", page);
    QObject::connect(open, &QPushButton::clicked, page, [page] {
        auto* dialog = new CSnapShotDialog(page);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->SetSnapFile(SampleCapture());
        dialog->show();
    });
    column->addWidget(open, 0, Qt::AlignLeft);
    auto* snapshot = Embedded(new CSnapShotDialog(page));
    new LoadWhenShown(snapshot, SampleCapture());
    column->addWidget(snapshot, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    return page;
}

CPrintCaptureDialog* MakePrint(QWidget* parent)
{
    auto* print = new CPrintCaptureDialog(parent);
    print->SetName("Store 12 Aisle 3");
    print->SetTime("2026-12-14 09:30:00");
    print->SetPixmapPath(SampleCapture());
    print->LoadPrint();
    return print;
}

QWidget* MakePrintPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* open = new QPushButton("Open as a window", page);
    QObject::connect(open, &QPushButton::clicked, page, [page] {
        CPrintCaptureDialog* dialog = MakePrint(page);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    });
    column->addWidget(open, 0, Qt::AlignLeft);
    column->addWidget(Embedded(MakePrint(page)), 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    return page;
}

const GalleryPageRegistrar snapshotRegistrar("Snapshot dialog", 85, &MakeSnapshotPage);
const GalleryPageRegistrar printRegistrar("Print capture dialog", 85, &MakePrintPage);

}  // namespace

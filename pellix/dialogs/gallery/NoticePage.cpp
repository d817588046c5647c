// Gallery page: the bottom-right notice.
#include "GalleryPage.h"

#include "pellix/dialogs/CInfoDlg.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Pellix::CInfoDlg;
using Pellix::struInfoTipsData;

// A notice laid into the page, so its look can be seen without waiting for a
// tip to pop up at the screen's corner.
class PreviewNotice : public CInfoDlg {
public:
    // Qt::Widget replaces the window flags before any content is set, so the notice lays out
    // inside the preview grid. paged decides whether the page frame is visible.
    PreviewNotice(QWidget* parent, struInfoTipsData tip, bool paged) : CInfoDlg(parent)
    {
        setWindowFlags(Qt::Widget);
        SetTextandPic(tip);
        SetPageFrameVisible(paged);
    }
};

// Fills only the three fields this page uses. Click handlers pass the page as follow, and the
// previews pass nullptr.
struInfoTipsData Tip(const QString& text, int type, QWidget* follow)
{
    struInfoTipsData tip;
    tip.strInfo = text;
    tip.iType = type;
    tip.pFollowWidget = follow;
    return tip;
}

QWidget* MakeNoticePage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("Tips pop up at the bottom right of this window's screen; "
                                                "tips that arrive while it is open become pages."),
                                 page));
    auto* row = new QHBoxLayout();
    const struct {
        const char* caption;
        const char* text;
        int type;
    } samples[] = {
        {"Text tip", "Download of \"Front door 2024-05-01\" failed: no recording in this period.", 0},
        {"Markup stays text", "<b>not bold</b> <a href=\"https://example.invalid\">not a link</a>", 0},
        {"Video tip", "/tmp/pellix gallery/Front door_1_0800_0900.mp4", 2},
        {"Picture tip", "/tmp/pellix gallery/snapshot 1.png", 1},
        {"CSV report", "/tmp/pellix gallery/report.csv", 3},
    };
    for (const auto& sample : samples) {
        auto* button = new QPushButton(QString::fromUtf8(sample.caption), page);
        // Text and type are copied out of the local array, because the lambda runs after this
        // function has returned and the array is gone.
        const QString text = QString::fromUtf8(sample.text);
        const int type = sample.type;
        // Each click builds a fresh tip that follows the page and passes it to
        // ShowInformationAtScreenRightBottom_V3.
        QObject::connect(button, &QPushButton::clicked, page, [page, text, type] {
            struInfoTipsData tip = Tip(text, type, page);
            CInfoDlg::ShowInformationAtScreenRightBottom_V3(tip);
        });
        row->addWidget(button);
    }
    auto* once = new QPushButton(QStringLiteral("Once notice on/off"), page);
    once->setCheckable(true);
    // The checked state is passed as on. The first press sends true, and the next press sends
    // false with the same text.
    QObject::connect(once, &QPushButton::toggled, page, [page](bool on) {
        struInfoTipsData tip = Tip(QStringLiteral("Stays until switched off."), 0, page);
        CInfoDlg::ShowInformationOnce(tip, on);
    });
    row->addWidget(once);
    row->addStretch();
    column->addLayout(row);

    // Two notices a row: three side by side run off a page of the gallery's width.
    auto* previews = new QGroupBox(QStringLiteral("Previews"), page);
    auto* previewGrid = new QGridLayout(previews);
    const struct {
        const char* text;
        int type;
        bool paged;
    } notices[] = {
        {"Recording saved.", 0, false},
        {"/tmp/rec/Front door.mp4", 2, true},
        {"/tmp/rec/report.pdf", 4, false},
        {"/tmp/rec/missing snapshot.png", 1, false},
    };
    // at counts the previews. at / 2 gives the row and at % 2 the column, so the four notices fill
    // (0,0), (0,1), (1,0) and (1,1).
    int at = 0;
    for (const auto& notice : notices) {
        auto* preview =
            new PreviewNotice(previews, Tip(QString::fromUtf8(notice.text), notice.type, nullptr), notice.paged);
        previewGrid->addWidget(preview, at / 2, at % 2, Qt::AlignLeft | Qt::AlignTop);
        ++at;
    }
    // Empty column 2 stretches, which keeps both preview columns at their natural width on the
    // left.
    previewGrid->setColumnStretch(2, 1);
    column->addWidget(previews);
    column->addStretch();
    return page;
}

const GalleryPageRegistrar registrar("Notice", 80, &MakeNoticePage);

}  // namespace

/*
 * Tests for the path pickers, with the file dialogs replaced by a recording runner. The fixture
 * installs that runner before each test and removes it afterwards. Each dialog request is stored
 * so the test can check its mode, title, start folder, options and filter. Each answer comes from
 * a queue. A combo box or frame is then driven through its popup, a mouse click or a button, and
 * the tests check the items, text and tooltips it shows and the signals it emits.
 */
#include "pellix/foundation/CPathComboBox.h"
#include "pellix/foundation/CPathFrame.h"
#include "pellix/foundation/CPushButton.h"
#include "../PathDialogs.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Pellix;

namespace {

// Stands in for the file dialogs: records each request and answers from a queue.
class PathDialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner has to be installed before any widget opens a dialog, because every showPopup
        // or button click in these tests goes through it.
        SetPathDialogRunner([this](const PathDialogRequest& request) {
            requests << request;
            // An empty queue answers with an empty list, which the widgets treat as a cancelled
            // dialog; a test that queues nothing is testing cancellation.
            return answers.isEmpty() ? QStringList() : answers.takeFirst();
        });
    }
    // Clearing the runner keeps a lambda that captures this fixture from outliving it.
    void TearDown() override { SetPathDialogRunner(nullptr); }

    // Every request in the order it was made; tests clear it when they reuse the fixture across
    // cases.
    QList<PathDialogRequest> requests;
    // One answer is consumed for each dialog; a list holds several paths for multi-file modes.
    QList<QStringList> answers;
};

// Contains spaces and a non-ASCII letter, so the path must pass through unchanged rather than
// being quoted or re-encoded.
const QString kFolder = QStringLiteral("/srv/Überwachung Bilder/Kamera 1");

}  // namespace

TEST_F(PathDialogFixture, ComboChoosesFolderWithSpacesAndNonAscii)
{
    CPathComboBox combo;
    combo.SetFileMode(QFileDialog::Directory);
    combo.SetDirectory(QStringLiteral("/srv/start"));
    answers << QStringList{kFolder};
    combo.showPopup();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].mode, QFileDialog::Directory);
    EXPECT_EQ(requests[0].title, QStringLiteral("Select Directory"));
    EXPECT_EQ(requests[0].start, QStringLiteral("/srv/start"));
    // Directory mode asks the dialog to list folders only.
    EXPECT_EQ(requests[0].options, QFileDialog::ShowDirsOnly);
    EXPECT_EQ(combo.count(), 1);
    // A chosen folder is stored with a trailing slash, so the text becomes kFolder plus "/".
    EXPECT_EQ(combo.currentText(), kFolder + QLatin1Char('/'));
    EXPECT_EQ(combo.toolTip(), kFolder + QLatin1Char('/'));
    EXPECT_EQ(combo.Title(), QStringLiteral("Select Directory"));

    // The next dialog starts at the chosen folder; cancelling keeps everything.
    combo.showPopup();
    ASSERT_EQ(requests.size(), 2);
    // The second request starts from the stored path, slash included, not from the directory set
    // before.
    EXPECT_EQ(requests[1].start, kFolder + QLatin1Char('/'));
    EXPECT_EQ(combo.currentText(), kFolder + QLatin1Char('/'));
    EXPECT_EQ(combo.toolTip(), kFolder + QLatin1Char('/'));

    // A folder that already ends with a slash gets no second one.
    answers << QStringList{QStringLiteral("/srv/x/")};
    // This popup takes "/srv/x/" from the queue, because the cancelled popup above consumed
    // nothing.
    combo.showPopup();
    EXPECT_EQ(combo.currentText(), QStringLiteral("/srv/x/"));
}

TEST_F(PathDialogFixture, ModesPickTheirDialog)
{
    struct Case {
        QFileDialog::FileMode mode;
        QStringList answer;
        int requests;
        QStringList items;
    };
    const Case cases[] = {
        {QFileDialog::AnyFile, {QStringLiteral("/srv/new file.png")}, 1, {QStringLiteral("/srv/new file.png")}},
        {QFileDialog::ExistingFile, {QStringLiteral("/srv/ä.png")}, 1, {QStringLiteral("/srv/ä.png")}},
        {QFileDialog::ExistingFiles,
         {QStringLiteral("/srv/a.png"), QStringLiteral("/srv/b.png")},
         1,
         {QStringLiteral("/srv/a.png"), QStringLiteral("/srv/b.png")}},
        // A mode it does not know (the retired DirectoryOnly) asks nothing.
        {static_cast<QFileDialog::FileMode>(4), {QStringLiteral("/never")}, 0, {}},
    };
    for (const Case& c : cases) {
        requests.clear();
        answers = {c.answer};
        CPathComboBox combo;
        combo.SetFileMode(c.mode);
        combo.SetFilter(QStringLiteral("Images (*.png)"));
        combo.showPopup();
        // ExistingFiles adds every returned path as its own item. Mode 4 makes no request, so its
        // queued "/never" is never read.
        EXPECT_EQ(requests.size(), c.requests) << c.mode;
        QStringList items;
        for (int i = 0; i < combo.count(); ++i) {
            items << combo.itemText(i);
        }
        EXPECT_EQ(items, c.items) << c.mode;
        if (!requests.isEmpty()) {
            // The filter set on the combo is passed on to the dialog unchanged for every mode that
            // opens one.
            EXPECT_EQ(requests[0].filter, QStringLiteral("Images (*.png)"));
        }
    }
}

TEST_F(PathDialogFixture, OnlyTheButtonAreaOpensTheDialog)
{
    CPathComboBox combo;
    combo.SetFileMode(QFileDialog::ExistingFile);
    combo.resize(300, 30);
    combo.show();
    // A click at x=20 lands on the text part of the 300 px wide combo and must open nothing.
    QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    EXPECT_EQ(requests.size(), 0);
    // A click at x=280, near the right edge, lands on the button area and opens one dialog.
    QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(280, 15));
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(PathDialogFixture, FrameShowsDirectoryAndAnnouncesChoice)
{
    CPathFrame frame;
    frame.SetFileMode(QFileDialog::Directory);
    frame.SetDirectory(QStringLiteral("/srv/start"));
    EXPECT_EQ(frame.GetDirectory(), QStringLiteral("/srv/start"));
    EXPECT_EQ(frame.GetPathSelBtn()->text(), QStringLiteral("Browse"));
    QSignalSpy changed(&frame, &CPathFrame::SignalTextChanged);

    // An empty answer queue means this click is a cancel, so no signal is emitted and the
    // directory is unchanged.
    QTest::mouseClick(frame.GetPathSelBtn(), Qt::LeftButton);  // cancelled
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(frame.GetDirectory(), QStringLiteral("/srv/start"));

    answers << QStringList{kFolder};
    QTest::mouseClick(frame.GetPathSelBtn(), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), kFolder + QLatin1Char('/'));
    EXPECT_EQ(frame.GetDirectory(), kFolder + QLatin1Char('/'));
    EXPECT_EQ(frame.toolTip(), kFolder + QLatin1Char('/'));
    // The request was made before the choice was stored, so it still starts at the directory set
    // on the frame.
    EXPECT_EQ(requests.last().start, QStringLiteral("/srv/start"));
}

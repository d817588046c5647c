#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/pictures/CPicLabelList.h"

#include <QMap>
#include <QStringList>

namespace Pellix {

// A picture list whose cells are picture frames (thumbnail, check box, title
// and rows of texts). Titles and rows are kept per serial number and given to
// the frames each time a page is built. Selection follows the check boxes; a
// press on the list selects nothing.
class PELLIX_EXPORT CPicFrameList : public CPicLabelList {
    Q_OBJECT
public:
    CPicFrameList(unsigned int frameWidth, unsigned int frameHeight, QWidget* parent = nullptr);
    ~CPicFrameList() override;

    void SetPicTitle(unsigned int serial, const QString& title);
    // Replaces the rows given earlier for that picture.
    void AddRowTexts(unsigned int serial, const QStringList& titles, const QStringList& values);

Q_SIGNALS:
    void SignalPicFrameSelected(unsigned int uPicLsh, bool bSelected);

protected Q_SLOTS:
    void OnPicFrameSelected(bool bSelected);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void PutPicture(tagPicGroupInfo* record) override;

private:
    unsigned int m_uiFrameWidth = 0;
    unsigned int m_uiFrameHeight = 0;
    QMap<unsigned int, QString> m_mapTitles;
    QMap<unsigned int, QStringList> m_mapRowTitles;
    QMap<unsigned int, QStringList> m_mapRowValues;
};

}  // namespace Pellix

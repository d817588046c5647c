#pragma once

#include "pellix/PellixExport.h"

#include <QFrame>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace Pellix {

// Base of every cell of the picture lists: serial number, path, selection,
// tip and loading-animation state. Internal: hosts use it only through its
// virtual operations. Its symbols are visible because the exported cells
// derive from it and callers of their inherited operations link to them.
class PELLIX_EXPORT CPicBaseLabel : public QFrame {
    Q_OBJECT
public:
    explicit CPicBaseLabel(QWidget* parent = nullptr);
    ~CPicBaseLabel() override;

    virtual void PutPicture(unsigned int serial, QString path);
    virtual void SetSelected(bool selected);
    virtual bool IsSelected() const;
    virtual void SetTips(const QString& tips);
    virtual unsigned int GetPicLsh() const;
    virtual QString GetPicPath() const;
    // 0 stops the animation; any other state shows frame 8 - state % 8.
    virtual void SetAnimationState(int state);
    virtual void SetPicTitle(const QString& title);
    virtual void AddRowTexts(const QStringList& titles, const QStringList& values);

    // Names the picture without loading it (lists that load it later).
    void SetPicRecord(unsigned int serial, const QString& path)
    {
        m_uiLsh = serial;
        m_strPath = path;
    }
    bool IsAnimating() const { return m_bAnimating; }
    // Frame number shown while animating (1 ... 8), 0 when stopped.
    int GetAnimationFrame() const { return m_bAnimating ? m_iFrame : 0; }

protected:
    unsigned int m_uiLsh = 0;
    QString m_strPath;
    bool m_bSelected = false;
    QString m_strTips;
    bool m_bAnimating = false;
    QPixmap m_pixAnimation;
    int m_iFrame = 0;
};

}  // namespace Pellix

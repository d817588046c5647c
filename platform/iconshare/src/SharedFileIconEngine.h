// An icon's engine that hands everything to a QIcon of Qt's own engine: the
// first file added takes the process's shared icon of that file (made once,
// kept while any engine uses it); anything added after goes to a copy of it.
#pragma once

#include <QIcon>
#include <QIconEngine>

namespace iconshare {

class SharedFileIconEngine : public QIconEngine {
public:
    SharedFileIconEngine() = default;
    SharedFileIconEngine(const SharedFileIconEngine &other);
    ~SharedFileIconEngine() override;

    // Files shared now.
    static int SharedCount();
    // True on the thread that is making a shared icon.
    static bool MakingShared();

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    void virtual_hook(int id, void *data) override;

private:
    void Release();

    QIcon m_icon;
    QString m_sharedKey; // of the shared icon still held; empty once changed
};

} // namespace iconshare

// The waiting animation every play window shows while it connects: one movie
// per process, its frames decoded once and kept, running while at least one
// window shows it. Each window holds one CWaitingMovie, so a start costs
// neither a decoder nor another read of the resource.
// GUI thread only.
#pragma once

#include <QPointer>

class QMovie;

class CWaitingMovie {
public:
    CWaitingMovie();
    // Ends this window's showing.
    ~CWaitingMovie();
    CWaitingMovie(const CWaitingMovie &) = delete;
    CWaitingMovie &operator=(const CWaitingMovie &) = delete;

    // The shared movie; null when the resource cannot be read.
    QMovie *Movie() const { return m_movie; }
    // This window begins or ends showing the animation.
    void SetShown(bool shown);

private:
    static QMovie *Shared();

    QPointer<QMovie> m_movie;
    bool m_bShown = false;
};
